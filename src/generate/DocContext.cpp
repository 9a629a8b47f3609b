#include "generate/DocContext.h"

#include "descriptions/DescriptionsFile.h"
#include "descriptions/Markup.h"

namespace velloran::generate {

QString FormattedValue(const DocContext& ctx, const QString& section, const QString& key) {
    return descriptions::FormatDescription(
        descriptions::ReadTemplateValue(ctx.descriptions, section, key, QString()));
}

}  // namespace velloran::generate
