#pragma once

#include "catalog/Kinds.h"
#include "generate/DocContext.h"

#include <QSet>
#include <array>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct Outputs;

// What the renderers of the four texts read besides the object: the run's switches, the
// number of user domains and the names the run documents.
struct RenderContext {
    RunOptions options;
    int fdc = 0;
    std::array<QSet<QString>, catalog::kKinds.size()> documented;  // by Kind

    // Whether the run documents the object (so a link to it leads somewhere).
    bool isDocumented(catalog::Kind kind, const QString& name) const {
        return documented[static_cast<size_t>(kind)].contains(name);
    }
    // Whether the document holds a section of this name, of any kind.
    bool isSection(const QString& name) const {
        for (const QSet<QString>& names : documented) {
            if (names.contains(name)) return true;
        }
        return false;
    }
};

// Writes the object's part of the four texts.
void RenderObject(const RenderContext& ctx, const catalog::Object& object, Outputs& out);

}  // namespace velloran::generate
