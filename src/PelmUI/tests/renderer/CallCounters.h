// Counts of the layer's font calls made by the view library (this program stands in front of the
// layer's own functions and passes every call on).
#pragma once

namespace RendererTesting {

int CreateFontCalls();
int GlyphIndexCalls();

}  // namespace RendererTesting
