/*
 * Implements an on/off switch widget in two layers, together with the integer HLS colour
 * arithmetic used to shade it. TCustomOnOffSwitch keeps the state, colours and texts. Each of its
 * setters ignores an unchanged value; otherwise it refreshes the caption and the hit half and
 * schedules a repaint, and setChecked also emits toggled. A left press inside the hit half or a
 * space-bar release flips the state, and mouse moves with no button held track hover.
 * TRoundOnOffSwitch paints the widget: it derives the track, knob and caption boxes from the
 * widget's size. knobRectIn raises the knob width to its minimum, and that raised width must reach
 * captionRectIn so the text leaves room for the knob.
 */
#include "controls/OnOffSwitch.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include <algorithm>

namespace velloran::controls {
namespace {

// The HLS model runs to 240 per component against 255 per RGB channel; every conversion below
// rounds between the two scales with integer arithmetic.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// The hue given to every grey, where saturation is 0 and the hue carries nothing: 240 * 2 / 3 =
// 160.
constexpr int kGreyHue = kHlsMax * 2 / 3;

// One RGB channel in 0..kHlsMax units, taken from the hue's sextant.
int hueToValue(int magic1, int magic2, int hue) {
    // A single wrap is enough for the callers' h + 80 and h - 80 on a hue in 0..240, since these
    // stay within -80..320.
    if (hue < 0) {
        hue += kHlsMax;
    } else if (hue > kHlsMax) {
        hue -= kHlsMax;
    }
    // Rising edge over the first sixth (hue 0..39). Example: magic1 0, magic2 240 and hue 20 give
    // (240 * 20 + 20) / 40 = 120.
    if (hue < kHlsMax / 6) {
        return magic1 + ((magic2 - magic1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    }
    if (hue < kHlsMax / 2) {
        return magic2;
    }
    // Falling edge from hue 120 to 159, the mirror of the rising one; from 160 on, the channel
    // stays at magic1.
    if (hue < kHlsMax * 2 / 3) {
        return magic1 +
               ((magic2 - magic1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    }
    return magic1;
}

// Rounds into 0..255 (greys too); a wrapped luminance yields values far beyond 255.
int toChannel(int value) {
    // Example: 120 gives (120 * 255 + 120) / 240 = 128, 240 gives 255, and negative values clamp
    // to 0.
    return std::clamp((value * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax);
}

// Only the foreground role is recoloured, in a copy of the widget's palette, so the other roles
// keep their current colours.
void setFontColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(widget->foregroundRole(), color);
    widget->setPalette(palette);
}

}  // namespace

// Luminance is the mean of the largest and smallest channel, rescaled to 0..240 and rounded: white
// gives (510 * 240 + 255) / 510 = 240, and black gives 0.
Hls ColorRGBToHLS(const QColor& color) {
    const int r = color.red();
    const int g = color.green();
    const int b = color.blue();
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    Hls hls;
    hls.luminance = quint16(((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax));
    // A grey keeps saturation 0 and takes the fixed grey hue; returning here also keeps the
    // divisions by delta below from dividing by zero.
    if (cMax == cMin) {
        hls.hue = kGreyHue;
        return hls;
    }
    const int delta = cMax - cMin;
    const int sum = cMax + cMin;
    // Saturation divides the spread by the sum in the dark half, and by what the sum lacks of 510
    // in the light half; neither divisor can be 0 for a non-grey colour. Pure red: (255 * 240 +
    // 127) / 255 = 240.
    if (hls.luminance <= kHlsMax / 2) {
        hls.saturation = quint16((delta * kHlsMax + sum / 2) / sum);
    } else {
        const int rest = 2 * kRgbMax - sum;
        hls.saturation = quint16((delta * kHlsMax + rest / 2) / rest);
    }
    // Each delta is a channel's distance below the maximum, scaled to 0..40 (a sixth of the hue
    // circle) and rounded.
    const int rDelta = ((cMax - r) * (kHlsMax / 6) + delta / 2) / delta;
    const int gDelta = ((cMax - g) * (kHlsMax / 6) + delta / 2) / delta;
    const int bDelta = ((cMax - b) * (kHlsMax / 6) + delta / 2) / delta;
    int hue;
    // The hue starts at 0, 80 or 160 for a red, green or blue maximum and is shifted by the other
    // two deltas. Pure red (255, 0, 0) gives 40 - 40 = 0; pure blue gives 160.
    if (r == cMax) {
        hue = bDelta - gDelta;
    } else if (g == cMax) {
        hue = kHlsMax / 3 + rDelta - bDelta;
    } else {
        hue = kHlsMax * 2 / 3 + gDelta - rDelta;
    }
    // Brings back into 0..240 a hue that went below 0, which happens for a red maximum with blue
    // above green.
    if (hue < 0) {
        hue += kHlsMax;
    } else if (hue > kHlsMax) {
        hue -= kHlsMax;
    }
    hls.hue = quint16(hue);
    return hls;
}

// magic2 and magic1 are the top and bottom channel levels in 0..240 units. Red and blue sample the
// same curve a third of the circle either side of the hue. Round trip for red: hue 0, luminance
// 120 and saturation 240 give magic2 240 and magic1 0, hence (255, 0, 0).
QColor ColorHLSToRGB(quint16 hue, quint16 luminance, quint16 saturation) {
    const int h = hue;
    const int l = luminance;
    const int s = saturation;
    // Zero saturation returns a grey taken straight from the luminance, whatever the hue.
    if (s == 0) {
        const int grey = toChannel(l);
        return QColor(grey, grey, grey);
    }
    const int magic2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                        : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * l - magic2;
    return QColor(toChannel(hueToValue(magic1, magic2, h + kHlsMax / 3)),
                  toChannel(hueToValue(magic1, magic2, h)),
                  toChannel(hueToValue(magic1, magic2, h - kHlsMax / 3)));
}

// --- TCustomOnOffSwitch ---

TCustomOnOffSwitch::TCustomOnOffSwitch(QWidget* parent)
    : QWidget(parent),
      FOnColor(86, 197, 60),
      FOffColor(193, 207, 220),
      FSliderColor(236, 234, 230),
      FOnText(QStringLiteral("ON")),
      FOffText(QStringLiteral("OFF")) {
    resize(75, 25);
    // With tab focus only, a click gains focus solely through the explicit setFocus in
    // mousePressEvent.
    setFocusPolicy(Qt::TabFocus);
    // Delivers mouse moves with no button held, which the hover tracking in mouseMoveEvent needs.
    setMouseTracking(true);
    // Outside the track the parent stays visible.
    setAutoFillBackground(false);
    QFont captionFont(QStringLiteral("Tahoma"));
    captionFont.setBold(true);
    setFont(captionFont);
    setFontColor(this, QColor(85, 85, 85));
    updateCaption();
    // Qt holds back the resize event of a widget that is not yet shown, so sizeChanged runs here
    // to fit the hit half and the caption size (25 / 3 + 1 = 9 points) to 75 x 25 at once.
    sizeChanged();
}

// The caption switches before the repaint is scheduled, and the hit half moves to the knob's new
// side. toggled goes out last, so a listener already reads the new state.
void TCustomOnOffSwitch::setChecked(bool value) {
    if (value == FChecked) {
        return;
    }
    FChecked = value;
    updateCaption();
    changed();
    emit toggled(FChecked);
}

// The colour and emboss setters only repaint, through changed; an unchanged value schedules
// nothing.
void TCustomOnOffSwitch::setOnColor(const QColor& value) {
    if (value == FOnColor) {
        return;
    }
    FOnColor = value;
    changed();
}

void TCustomOnOffSwitch::setOffColor(const QColor& value) {
    if (value == FOffColor) {
        return;
    }
    FOffColor = value;
    changed();
}

void TCustomOnOffSwitch::setSliderColor(const QColor& value) {
    if (value == FSliderColor) {
        return;
    }
    FSliderColor = value;
    changed();
}

void TCustomOnOffSwitch::setEmbossedText(bool value) {
    if (value == FEmbossedText) {
        return;
    }
    FEmbossedText = value;
    changed();
}

// Either text may be the one on show, so the caption is rebuilt before the repaint.
void TCustomOnOffSwitch::setOnText(const QString& value) {
    if (value == FOnText) {
        return;
    }
    FOnText = value;
    updateCaption();
    changed();
}

void TCustomOnOffSwitch::setOffText(const QString& value) {
    if (value == FOffText) {
        return;
    }
    FOffText = value;
    updateCaption();
    changed();
}

// The special case applies only to a darkening by exactly 50 of the palette's button colour,
// compared as opaque RGB. Otherwise the luminance moves by n: grey (192, 192, 192), luminance 181,
// lightened by 25 becomes luminance 206, grey 219.
QColor TCustomOnOffSwitch::ShadowColor(const QColor& color, int n, const QPalette& palette) {
    if (n == -50 && color.rgb() == palette.color(QPalette::Button).rgb()) {
        return palette.color(QPalette::Dark);
    }
    const Hls hls = ColorRGBToHLS(color);
    // The luminance is a 16-bit word: darkening below 0 wraps to a very light colour.
    return ColorHLSToRGB(hls.hue, quint16(hls.luminance + n), hls.saturation);
}

// Above saturation 220, n is subtracted from the luminance instead of added, provided the result
// stays in 0..65535; every other case goes to ShadowColor unchanged. Pure red (saturation 240,
// luminance 120) with n = 100 thus darkens to luminance 20, while a duller colour is lightened.
QColor TCustomOnOffSwitch::HighlightColor(const QColor& color, int n, const QPalette& palette) {
    const Hls hls = ColorRGBToHLS(color);
    const int reversed = hls.luminance - n;
    if (hls.saturation > 220 && reversed >= 0 && reversed <= 0xFFFF) {
        return ColorHLSToRGB(hls.hue, quint16(reversed), hls.saturation);
    }
    return ShadowColor(color, n, palette);
}

// Copies only the three channels, so the result has full alpha whatever the input's alpha.
QColor TCustomOnOffSwitch::ColorToGPColor(const QColor& color) {
    return QColor(color.red(), color.green(), color.blue());
}

void TCustomOnOffSwitch::UpdateSliderRect() {
    const int w = width();
    const int h = height();
    // w * 0.5 rounded half to even.
    int m = w / 2;
    // Example: width 75 gives 37, which is odd, so m becomes 38; width 73 keeps m = 36.
    if (w % 2 != 0 && m % 2 != 0) {
        ++m;
    }
    // QRect's corner constructor is inclusive. Checked, the hit area runs from m to the right
    // edge; unchecked, from the left edge to m - 1. The two halves never overlap.
    FSliderRect = FChecked ? QRect(QPoint(m, 0), QPoint(w - 1, h - 1))
                           : QRect(QPoint(0, 0), QPoint(m - 1, h - 1));
}

void TCustomOnOffSwitch::SetMouseHover(bool value) {
    // Repaints only when the hover state really changes.
    if (value == FMouseHover) {
        return;
    }
    FMouseHover = value;
    update();
}

void TCustomOnOffSwitch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base handler runs first, then the hit half and the caption font follow the new size.
    sizeChanged();
}

void TCustomOnOffSwitch::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Painting picks its colours from isEnabled, so an enable change needs a repaint.
        update();
    }
    QWidget::changeEvent(event);
}

void TCustomOnOffSwitch::focusInEvent(QFocusEvent* event) {
    // Repaints so the round switch's focus ring, drawn only while hasFocus, appears; focusOutEvent
    // does the same so it disappears.
    update();
    QWidget::focusInEvent(event);
}

void TCustomOnOffSwitch::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void TCustomOnOffSwitch::leaveEvent(QEvent* event) {
    // Leaving the widget ends hover, since no further move event arrives from outside it.
    SetMouseHover(false);
    QWidget::leaveEvent(event);
}

void TCustomOnOffSwitch::mousePressEvent(QMouseEvent* event) {
    const Qt::KeyboardModifiers blocking =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // Reacts only to a left press with no other button held and none of Shift, Ctrl or Alt. A
    // press outside the knob's half takes focus without flipping. The event is accepted in every
    // case, so presses do not travel on to the parent.
    if (event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton &&
        (event->modifiers() & blocking) == 0) {
        if (FSliderRect.contains(event->position().toPoint())) {
            setChecked(!FChecked);
        }
        setFocus(Qt::MouseFocusReason);
    }
    event->accept();
}

// QWidget's default double-click handler would call mousePressEvent again; accepting here replaces
// that handler.
void TCustomOnOffSwitch::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click changes nothing; the first one already flipped.
    event->accept();
}

void TCustomOnOffSwitch::mouseMoveEvent(QMouseEvent* event) {
    // Hover follows the knob's half only while no button is held and no widget has grabbed the
    // mouse, so a drag leaves it as it was.
    if (event->buttons() == Qt::NoButton && QWidget::mouseGrabber() == nullptr) {
        SetMouseHover(FSliderRect.contains(event->position().toPoint()));
    }
    QWidget::mouseMoveEvent(event);
}

void TCustomOnOffSwitch::keyReleaseEvent(QKeyEvent* event) {
    // Holding the space bar down flips once, at the real release.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        setChecked(!FChecked);
        event->accept();
        return;
    }
    // Other keys, and auto-repeated space releases, go on to the base class.
    QWidget::keyReleaseEvent(event);
}

void TCustomOnOffSwitch::updateCaption() {
    // Every change to the state or to either text must call this, or the caption falls out of
    // step.
    m_caption = FChecked ? FOnText : FOffText;
}

void TCustomOnOffSwitch::changed() {
    // The hit half depends on FChecked and the size, so it is recomputed before every repaint
    // requested here.
    UpdateSliderRect();
    update();
}

void TCustomOnOffSwitch::sizeChanged() {
    UpdateSliderRect();
    // The caption scales with the height, whatever size was set before.
    const int pointSize = height() / 3 + 1;
    // Example: height 25 gives 9 points and height 40 gives 14. The font is set only when the size
    // differs, which avoids a needless font change.
    if (font().pointSize() != pointSize) {
        QFont captionFont = font();
        captionFont.setPointSize(pointSize);
        setFont(captionFont);
    }
}

// --- TRoundOnOffSwitch ---

TRoundOnOffSwitch::TRoundOnOffSwitch(QWidget* parent)
    : TCustomOnOffSwitch(parent), FDisColor(192, 192, 192) {
    FOffColor = QColor(149, 173, 196);
    // Only the width changes here; the height stays at the base's 25.
    resize(60, height());
    setFontColor(this, Qt::white);
    QFont captionFont = font();
    // Keeps the base's point size and drops the bold.
    captionFont.setBold(false);
    setFont(captionFont);
    // The resize event is still held back, so the hit half is recomputed for width 60 directly: m
    // = 30.
    UpdateSliderRect();
}

void TRoundOnOffSwitch::setDisabledColor(const QColor& value) {
    if (value == FDisColor) {
        return;
    }
    FDisColor = value;
    // The disabled colour and the slider width do not affect the hit half, which depends only on
    // the size and the state.
    UpdateSliderRect();
    update();
}

void TRoundOnOffSwitch::setSliderWidth(quint32 value) {
    if (value == FSliderWidth) {
        return;
    }
    FSliderWidth = value;
    UpdateSliderRect();
    update();
}

QRect TRoundOnOffSwitch::trackRect() const {
    // Inset by one pixel on each side: 60 x 25 gives (1, 1, 58, 23).
    return rect().adjusted(1, 1, -1, -1);
}

QRect TRoundOnOffSwitch::knobRect() const {
    // A copy, because knobRectIn may raise the width while this const method leaves FSliderWidth
    // alone.
    quint32 sliderWidth = FSliderWidth;
    return knobRectIn(trackRect(), sliderWidth, FChecked);
}

QRect TRoundOnOffSwitch::captionRect() const {
    const QRect track = trackRect();
    quint32 sliderWidth = FSliderWidth;
    // Called only because it raises sliderWidth, so the caption leaves room for the knob as it is
    // actually drawn.
    knobRectIn(track, sliderWidth, FChecked);
    return captionRectIn(track, sliderWidth, FChecked);
}

QRect TRoundOnOffSwitch::knobRectIn(const QRect& track, quint32& sliderWidth, bool on) {
    const int h = track.height();
    // The knob is at least as wide as it is high (track height minus 4). The h >= 4 test keeps h -
    // 4 from wrapping when converted to unsigned. Track 58 x 23 with width 0: knob (3, 3, 19, 19),
    // moved right by 58 - 19 - 4 = 35 when on.
    if (h >= 4 && sliderWidth < quint32(h - 4)) {
        sliderWidth = quint32(h - 4);
    }
    const int knobWidth = int(sliderWidth);
    QRect knob(track.x() + 2, track.y() + 2, knobWidth, h - 4);
    if (on) {
        knob.translate(track.width() - knobWidth - 4, 0);
    }
    return knob;
}

QRect TRoundOnOffSwitch::captionRectIn(const QRect& track, quint32 sliderWidth, bool on) {
    const int knobWidth = int(sliderWidth);
    QRect caption = track.adjusted(2, 2, -2, -2);
    // Same track and a knob of 19: the inset leaves width 54, minus 21 leaves 33. Off, the caption
    // moves right by 19 to start at x 22, just after the knob at 3..21. On, it spans 3..35, left
    // of the knob at 38.
    caption.setWidth(caption.width() - knobWidth - 2);
    if (!on) {
        caption.translate(knobWidth, 0);
    }
    return caption;
}

QPainterPath TRoundOnOffSwitch::RoundRectPath(const QRect& rect, int size) {
    // Angles run counter-clockwise on screen, so each corner is swept with negative degrees.
    const int d = size / 2;
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    // Each arcTo sweeps a quarter of a corner ellipse, after a straight line from the current
    // point to the arc's start, and these lines form the edges. The path runs clockwise from the
    // left end of the top-left corner. With size twice the height, d equals the height and the
    // ends become half circles.
    const QRectF topLeft(x, y, d, d);
    QPainterPath path;
    path.arcMoveTo(topLeft, -180);
    path.arcTo(topLeft, -180, -90);
    path.arcTo(QRectF(x + w - d, y, d, d), -270, -90);
    path.arcTo(QRectF(x + w - d, y + h - d, d, d), 0, -90);
    path.arcTo(QRectF(x, y + h - d, d, d), -90, -90);
    path.closeSubpath();
    return path;
}

void TRoundOnOffSwitch::DrawSlider(QPainter& painter, const QRect& rect, quint32& sliderWidth,
                                   bool on, const QColor& knob, const QColor& track) const {
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    // With size 2 * h the outline is a capsule spanning the whole rect.
    const QPainterPath outline = RoundRectPath(rect, 2 * h);

    // The lower rim, from 45 degrees above the left end's centre round the bottom to 45
    // degrees above the right end's centre.
    const QRectF leftEnd(x, y, h, h);
    const QRectF rightEnd(x + w - h, y, h, h);
    QPainterPath rim;
    rim.arcMoveTo(leftEnd, -90);
    rim.arcTo(leftEnd, -90, -135);
    rim.lineTo(x + h / 2, y + h);
    rim.lineTo(x + w - h, y + h);
    rim.arcTo(rightEnd, -90, 135);

    // sliderWidth comes back raised, as knobRectIn leaves it, and paintEvent passes that value on
    // to captionRectIn.
    const QRect knobBox = knobRectIn(rect, sliderWidth, on);
    const QRect knobShadowBox = knobBox.translated(1, 1);
    // The shadow is the knob's own shape moved one pixel down and right. It is filled before the
    // knob, so only its lower right edge stays visible.
    const QPainterPath knobShadow = RoundRectPath(knobShadowBox, 2 * knobBox.height());
    const QPainterPath knobPath = RoundRectPath(knobBox, 2 * knobBox.height());

    const QPalette& colors = palette();
    // save and restore keep the antialiasing, pen and brush set here away from the caption painted
    // afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // The outline is stroked in the track colour darkened by 50 steps, which becomes the palette's
    // dark colour when the track equals the button colour. The lower rim is stroked in the track's
    // highlight.
    painter.setPen(QPen(ColorToGPColor(ShadowColor(track, -50, colors)), 1, Qt::SolidLine,
                        Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(outline);
    painter.setPen(QPen(ColorToGPColor(HighlightColor(track, 100, colors)), 1, Qt::SolidLine,
                        Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(rim);
    // The fills cover the inner half of both pens.
    painter.fillPath(outline, ColorToGPColor(track));
    painter.fillPath(knobShadow, ColorToGPColor(ShadowColor(knob, -50, colors)));
    painter.fillPath(knobPath, ColorToGPColor(knob));
    painter.restore();
}

void TRoundOnOffSwitch::paintEvent(QPaintEvent* /*event*/) {
    const QPalette& colors = palette();
    const bool enabled = isEnabled();
    const QColor track = enabled ? (FChecked ? FOnColor : FOffColor) : FDisColor;
    // Disabled, the knob is the disabled colour lightened by 25 steps: the default (192, 192, 192)
    // has luminance 181, 206 after the shift, hence grey (219, 219, 219).
    const QColor knob = enabled ? FSliderColor : ShadowColor(FDisColor, 25, colors);

    QPainter painter(this);
    const QRect trackBox = trackRect();
    quint32 sliderWidth = FSliderWidth;
    // DrawSlider must run first: it raises sliderWidth, and the caption box below uses the raised
    // value.
    DrawSlider(painter, trackBox, sliderWidth, FChecked, knob, track);

    const QRect captionBox = captionRectIn(trackBox, sliderWidth, FChecked);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    const QColor fontColor = colors.color(foregroundRole());
    painter.setFont(font());
    // Embossing draws the text once one pixel down and right, in the font colour darkened by 100,
    // then again on top. The default white goes from luminance 240 to 140, a grey of 149.
    if (enabled && FEmbossedText) {
        painter.setPen(ShadowColor(fontColor, -100, colors));
        painter.drawText(captionBox.translated(1, 1), flags, caption());
    }
    // Disabled text uses a fixed grey instead of the palette colour.
    painter.setPen(enabled ? fontColor : QColor(0xA0, 0xA0, 0xA0));
    painter.drawText(captionBox, flags, caption());
    // The keyboard's place: a ring in the highlight colour around the track.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        // A 1.5-pixel pen centred 0.75 inside the widget's bounds puts the stroke's outer edge on
        // them; a corner radius of half the height makes the ring a capsule.
        const QRectF ring = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

}  // namespace velloran::controls
