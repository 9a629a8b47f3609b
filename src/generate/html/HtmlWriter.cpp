/*
 * Holds the HTML pieces every kind renderer shares. These are the escaping of names and attribute
 * values, anchors and links, and description markup formatted through FormatDescription with the
 * context's section check. It also writes the frames of the document, its sections and its tables.
 * A section is opened by OpenSection from a HeadingOf result, filled with tables whose first top
 * border comes from HeaderTopBorder, and closed by CloseSection. OpenTable and CloseTable must
 * pair. Everything is appended, line by line, to the caller's list.
 */
#include "generate/html/HtmlWriter.h"

#include "descriptions/Markup.h"
#include "generate/HtmlFrame.h"
#include "generate/RenderContext.h"

#include <QStringBuilder>

namespace velloran::generate {

namespace {

// Every table has this frame: full width and no border attribute. Each cell draws its own borders
// through its style.
const QString kTableOpen =
    QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">");

}  // namespace

// Only &, <, > and " send the name through toHtmlEscaped. For example, "ORDERS" comes back as it
// is, while "A<B" becomes "A&lt;B".
QString HtmlName(const QString& name) {
    // Most names have nothing to escape and are shared as they are, not copied.
    for (const QChar c : name) {
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&') ||
            c == QLatin1Char('"'))
            return name.toHtmlEscaped();
    }
    return name;
}

QString DescriptionHtml(const RenderContext& ctx, const catalog::Described& description) {
    // A catalogue text is escaped into the markup, so it shows as text whatever it holds.
    return MarkupHtml(ctx, description.text);
}

QString MarkupHtml(const RenderContext& ctx, const QString& markup) {
    // The callback lets FormatDescription ask the context whether a name is a section of this
    // document.
    return descriptions::FormatDescription(
        markup, [&ctx](const QString& name) { return ctx.isSection(name); });
}

QString HtmlAttribute(QLatin1String name, const QString& value) {
    // The value goes through HtmlName, so a quote in it cannot end the attribute. For example,
    // name and value A"B give ` name="A&quot;B"`.
    return QLatin1Char(' ') % name % QLatin1String("=\"") % HtmlName(value) % QLatin1Char('"');
}

QString HtmlAnchor(const QString& name) {
    return HtmlAnchor(name, name);
}

QString HtmlAnchor(const QString& anchor, const QString& text) {
    return QLatin1String("<a") % HtmlAttribute(QLatin1String("name"), anchor) % QLatin1Char('>') %
           HtmlName(text) % QLatin1String("</a>");
}

QString HtmlLink(const QString& target, const QString& text) {
    // The href is "#" plus the target, so it matches the name attribute that HtmlAnchor writes for
    // the same string.
    return QLatin1String("<a") % HtmlAttribute(QLatin1String("href"), QLatin1Char('#') + target) %
           QLatin1Char('>') % HtmlName(text) % QLatin1String("</a>");
}

QString SectionReference(const RenderContext& ctx, catalog::Kind kind, const QString& name) {
    // The bare name is both the target and the text, so the link finds only sections anchored at
    // that name.
    return ctx.isDocumented(kind, name) ? HtmlLink(name, name) : HtmlName(name);
}

void OpenDocument(QStringList& lines, const QStringList& css) {
    lines << QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head>");
    // Saved files are UTF-8; without this a browser guesses, and guesses Latin-1.
    lines << QStringLiteral(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    lines << QStringLiteral("<style type=\"text/css\"><!--");
    lines << css;
    lines << QStringLiteral("--> </style>");
    lines << QStringLiteral("</head><body>");
    lines << QString();
}

void CloseDocument(QStringList& lines) {
    lines << QStringLiteral("</body></html>");
}

SectionHeading HeadingOf(const RenderContext& ctx, const QString& name,
                         const catalog::SectionTexts& texts, std::optional<int> count) {
    return {name, count, DescriptionHtml(ctx, texts.description), MarkupHtml(ctx, texts.note),
            MarkupHtml(ctx, texts.scope)};
}

void OpenSection(QStringList& lines, const SectionHeading& heading, const QString& anchor) {
    // A count of 3 gives the blank followed by "(3)". With no count nothing follows the name.
    const QString count = heading.count ? descriptions::kBlank % QLatin1Char('(') %
                                              QString::number(*heading.count) % QLatin1Char(')')
                                        : QString();
    // IsBlank decides this, not emptiness. A blank description is kept as it is, and any other
    // gets " - " before it.
    const QString description = IsBlank(heading.description)
                                    ? heading.description
                                    : QStringLiteral(" - ") + heading.description;
    // The anchor defaults to the heading's name. A given anchor, as for a function that shares a
    // procedure's name, replaces only the anchor, and the name stays the shown text.
    lines << (QLatin1String("<h3 class=\"\">") %
              HtmlAnchor(anchor.isEmpty() ? heading.name : anchor, heading.name) % count %
              description % QLatin1String("</h3>"));
    const bool noNote = IsBlank(heading.note);
    const bool noScope = IsBlank(heading.scope);
    if (noNote && noScope) return;
    OpenTable(lines);
    if (!noNote) {
        lines << FormatLine(QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" "
                                           "style=\"border-width: 1px 1px 1px 1px;\">%s</td></tr>"),
                            {heading.note});
    }
    if (!noScope) {
        // The scope row draws its own top border only when no note row above it has drawn one.
        const QString border = noNote ? QStringLiteral("border-width: 1px 1px 1px 1px;")
                                      : QStringLiteral("border-width: 0px 1px 1px 1px;");
        lines << FormatLine(
            QStringLiteral("<tr class=\"scope\"><td class=\"scope\" style=\"%s\">%s</td></tr>"),
            {border, heading.scope});
    }
    CloseTable(lines);
}

void CloseSection(QStringList& lines, const QString& footnote) {
    if (!IsBlank(footnote)) {
        OpenTable(lines);
        lines << FormatLine(QStringLiteral("<tr class=\"footer\"><td class=\"footer\" "
                                           "style=\"border-width: 0 1px 1px 1px;\">%s</td></tr>"),
                            {footnote});
        CloseTable(lines);
    }
    // Every section ends with this break and empty line, with or without a footnote.
    lines << QStringLiteral("<br/>");
    lines << QString();
}

QString HeaderTopBorder(const SectionHeading& heading) {
    return IsBlank(heading.note) && IsBlank(heading.scope) ? QStringLiteral("1px")
                                                           : QStringLiteral("0");
}

void OpenTable(QStringList& lines) {
    lines << kTableOpen;
}

void CloseTable(QStringList& lines) {
    lines << QStringLiteral("</table>");
}

QString MarkOrBlank(bool mark) {
    return mark ? QStringLiteral("*") : descriptions::kBlank;
}

}  // namespace velloran::generate
