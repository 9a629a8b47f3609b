/*
 * Renders triggers as HTML lines appended to a QStringList, in two forms: a trigger's own section,
 * and a table's grid of the triggers on it. Both forms turn the stored type code into a firing
 * text through DecodeTriggerType and FiringText, and both link names through SectionReference, so
 * the links follow the RenderContext. A trigger's section is written in a fixed order: open the
 * section, add the property table, add the source block, then close the section with the
 * footnote's markup.
 */
#include "generate/html/TriggerHtml.h"

#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "catalog/ObjectKinds.h"
#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/html/HtmlWriter.h"
#include "generate/html/KindBlocks.h"

namespace velloran::generate {

namespace {

// Database and DDL triggers have no relation, so they get a fixed word. Every other scope links to
// the table named by relationName, as a Table section reference.
QString TargetText(const RenderContext& ctx, const catalog::TriggerRow& row,
                   const catalog::TriggerFiring& firing) {
    switch (firing.scope) {
        case catalog::TriggerScope::Database:
            return QStringLiteral("database");
        case catalog::TriggerScope::Ddl:
            return QStringLiteral("DDL");
        default:
            return SectionReference(ctx, catalog::Kind::Table, row.relationName);
    }
}

QString StateText(bool active) {
    return active ? QStringLiteral("active") : QStringLiteral("inactive");
}

}  // namespace

void RenderTriggerHtml(const RenderContext& ctx, const catalog::Object& object,
                       QStringList& lines) {
    const SectionHeading heading = HeadingOf(ctx, object.shownName(), object.texts);
    OpenSection(lines, heading);
    const catalog::TriggerRow& row = object.as<catalog::Trigger>().facts;
    std::vector<Property> properties;
    // A row that was not found still gets For and Fires rows, left empty, and its source block.
    if (row.found) {
        const catalog::TriggerFiring firing = catalog::DecodeTriggerType(row.type);
        properties = {{QStringLiteral("For"), TargetText(ctx, row, firing)},
                      {QStringLiteral("Fires"), FiringText(firing)},
                      {QStringLiteral("Position"), QString::number(row.position)},
                      {QStringLiteral("State"), StateText(row.active)}};
        const std::optional<bool>& security = object.as<catalog::Trigger>().sqlSecurity;
        // An empty optional adds no SQL Security row.
        if (security)
            properties.push_back({QStringLiteral("SQL Security"), SqlSecurityText(security)});
    } else {
        properties = {{QStringLiteral("For"), QString()}, {QStringLiteral("Fires"), QString()}};
    }
    AddPropertyTable(lines, HeaderTopBorder(heading), properties);
    AddSourceBlock(lines, QStringLiteral("Source"), row.source);
    CloseSection(lines, MarkupHtml(ctx, object.texts.footnote));
}

void AddTableTriggers(QStringList& lines, const RenderContext& ctx,
                      const std::vector<catalog::TriggerRow>& triggers) {
    // With no triggers, nothing is written, not even the subtitle.
    if (triggers.empty()) return;
    OpenTable(lines);
    // The subtitle, such as "Triggers (3)", sits in its own one-row table, closed before the
    // grid's table opens.
    lines << FormatLine(QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" "
                                       "style=\"border-width: 0px 1px 1px 1px;\">Triggers (%d)</td>"
                                       "</tr>"),
                        {QString::number(triggers.size())});
    CloseTable(lines);
    OpenTable(lines);
    lines << QStringLiteral("<tr class=\"header\">");
    lines << QStringLiteral(
        "<td width=\"150\" class=\"header\" style=\"border-width: 0 0 0 1px;\">Name</td>");
    lines << QStringLiteral("<td class=\"header\" style=\"border-width: 0 0 0 1px;\">Fires</td>");
    lines << QStringLiteral(
        "<td width=\"50\" class=\"header\" style=\"border-width: 0 0 0 1px;\">Position</td>");
    lines << QStringLiteral(
        "<td width=\"50\" class=\"header\" style=\"border-width: 0 1px 0 1px;\">State</td>");
    lines << QStringLiteral("</tr>");
    // The first %s is the cell's bottom border width and the second is its content. Every cell has
    // a left border; only the State cell, written below, also has a right border.
    const QString cell =
        QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %s 1px;\">%s</td>");
    for (size_t i = 0; i < triggers.size(); ++i) {
        const catalog::TriggerRow& trigger = triggers[i];
        // Only the last row closes the grid with a 1px bottom border; the other rows rely on the
        // next row's 1px top border. With 3 triggers, i=2 gives "1px" and i=0 and i=1 give "0".
        const QString e = i + 1 == triggers.size() ? QStringLiteral("1px") : QStringLiteral("0");
        const QString shown = SectionReference(ctx, catalog::Kind::Trigger, trigger.name);
        lines << QStringLiteral("<tr class=\"cell\">");
        lines << FormatLine(cell, {e, shown});
        lines << FormatLine(cell, {e, FiringText(catalog::DecodeTriggerType(trigger.type))});
        lines << FormatLine(cell, {e, QString::number(trigger.position)});
        lines << FormatLine(
            QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %s 1px;\">%s</td>"),
            {e, StateText(trigger.active)});
        lines << QStringLiteral("</tr>");
    }
    CloseTable(lines);
}

}  // namespace velloran::generate
