// The editor view's operations that stay here: the scale the view shows.
#include "PelmUI/Editor/EditorHandler.h"

int CEditorHandler::GetScalePercentage() const { return HasRenderTree() ? system->ScaleSystem()->GetScalePercentage() : -1; }
