// All the engine's interfaces.
#pragma once

#include "Engine/Batch.h"
#include "Engine/Callbacks.h"
#include "Engine/EngineTypes.h"
#include "Engine/Languages.h"
#include "Engine/Layout.h"
#include "Engine/Options.h"
#include "Engine/PageEditing.h"
#include "Engine/Session.h"
#include "Engine/Text.h"
#include "Engine/UndoStack.h"
#include "Image/ImageInterfaces.h"
#include "Image/ImageLibrary.h"
#include "Morphology/Morphology.h"
#include "TextRendering/Renderer.h"
