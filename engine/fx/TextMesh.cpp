/*
 * Registers the text component and lists its fields for reflection, with no layout or drawing
 * here.
 */
#include "engine/fx/TextMesh.h"
#include "engine/core/Reflect.h"

namespace engine {

VESKO_REGISTER(TextMesh);

// Each name is a string separate from its member pointer, so renaming a member does not change its
// reflected name.
void TextMesh::Reflect(TypeBuilder<TextMesh>& t) {
    t.Field("text", &TextMesh::text)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("fontStyle", &TextMesh::fontStyle)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("lineSpacing", &TextMesh::lineSpacing)
        .Field("offsetZ", &TextMesh::offsetZ)
        .Field("tabSize", &TextMesh::tabSize)
        .Field("richText", &TextMesh::richText)
        .Field("anchor", &TextMesh::anchor)
        .Field("alignment", &TextMesh::alignment)
        .Field("color", &TextMesh::color);
}

}  // namespace engine
