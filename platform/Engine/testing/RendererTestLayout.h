// The renderer's input over an engine layout for tests, until the system's layout and block
// adapters stand in its place: the shown blocks of the page in document order (text, picture,
// table, barcode), each with its region and, for a table, its grid and cell blocks. The engine's
// list and block changes reach the renderer's sinks in renderer indices.
#pragma once

#include "Engine/Engine.h"
#include "TextRendering/Renderer.h"

namespace EngineTesting {

PObj::CPtr<TextRendering::ILayout> CreateRendererTestLayout(::ILayout* layout);

}  // namespace EngineTesting
