#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;
class QPalette;

namespace velloran::controls {

// Hue, luminance and saturation in the shell's 0..240 model (a grey has hue 160).
struct Hls {
    quint16 hue = 0;
    quint16 luminance = 0;
    quint16 saturation = 0;
};

// ColorRGBToHLS converts an RGB colour into the shell's integer HLS model.
Hls ColorRGBToHLS(const QColor& color);

// ColorHLSToRGB converts back; a luminance beyond 240 saturates channels at 255.
QColor ColorHLSToRGB(quint16 hue, quint16 luminance, quint16 saturation);

// TCustomOnOffSwitch holds an on/off state with its colours, texts and hit area and
// reacts to the mouse and the space bar; it paints nothing itself.
class TCustomOnOffSwitch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY toggled)
    Q_PROPERTY(QColor onColor READ onColor WRITE setOnColor)
    Q_PROPERTY(QColor offColor READ offColor WRITE setOffColor)
    Q_PROPERTY(QColor sliderColor READ sliderColor WRITE setSliderColor)
    Q_PROPERTY(bool embossedText READ embossedText WRITE setEmbossedText)
    Q_PROPERTY(QString onText READ onText WRITE setOnText)
    Q_PROPERTY(QString offText READ offText WRITE setOffText)
    Q_PROPERTY(QString caption READ caption)

public:
    explicit TCustomOnOffSwitch(QWidget* parent = nullptr);

    bool checked() const { return FChecked; }
    void setChecked(bool value);
    QColor onColor() const { return FOnColor; }
    void setOnColor(const QColor& value);
    QColor offColor() const { return FOffColor; }
    void setOffColor(const QColor& value);
    QColor sliderColor() const { return FSliderColor; }
    void setSliderColor(const QColor& value);
    bool embossedText() const { return FEmbossedText; }
    void setEmbossedText(bool value);
    QString onText() const { return FOnText; }
    void setOnText(const QString& value);
    QString offText() const { return FOffText; }
    void setOffText(const QString& value);

    // The text shown: the on text when checked, else the off text.
    QString caption() const { return m_caption; }
    // The hit area: the half of the control that holds the knob.
    QRect sliderRect() const { return FSliderRect; }
    bool mouseHover() const { return FMouseHover; }

    // Shades a colour by n luminance steps; the palette's button colour darkened by
    // 50 steps is its shadow colour instead.
    static QColor ShadowColor(const QColor& color, int n, const QPalette& palette);
    // Like ShadowColor, but a strongly saturated colour is shaded the other way.
    static QColor HighlightColor(const QColor& color, int n, const QPalette& palette);
    // The opaque form of a colour.
    static QColor ColorToGPColor(const QColor& color);

signals:
    // Convenience for owners; the control itself relies on no listener.
    void toggled(bool checked);

protected:
    void UpdateSliderRect();
    void SetMouseHover(bool value);

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    bool FMouseHover = false;
    bool FChecked = false;
    QRect FSliderRect;
    QColor FOnColor;
    QColor FOffColor;
    QColor FSliderColor;
    bool FEmbossedText = true;
    QString FOnText;
    QString FOffText;

private:
    void updateCaption();
    void changed();
    void sizeChanged();

    QString m_caption;
};

// TRoundOnOffSwitch paints the switch as a capsule-shaped track with a round knob and
// the caption in the part of the track the knob leaves free.
class TRoundOnOffSwitch : public TCustomOnOffSwitch {
    Q_OBJECT
    Q_PROPERTY(QColor disabledColor READ disabledColor WRITE setDisabledColor)
    Q_PROPERTY(uint sliderWidth READ sliderWidth WRITE setSliderWidth)

public:
    explicit TRoundOnOffSwitch(QWidget* parent = nullptr);

    QColor disabledColor() const { return FDisColor; }
    void setDisabledColor(const QColor& value);
    quint32 sliderWidth() const { return FSliderWidth; }
    void setSliderWidth(quint32 value);

    // Where the track, the knob and the caption are drawn at the current size and state.
    QRect trackRect() const;
    QRect knobRect() const;
    QRect captionRect() const;

    // A closed rounded rectangle whose corners lie on ellipses inscribed in
    // (size / 2)-square boxes; size = 2 * height gives a capsule.
    static QPainterPath RoundRectPath(const QRect& rect, int size);

protected:
    void paintEvent(QPaintEvent* event) override;

    // Draws the track and the knob in rect; raises sliderWidth to the smallest knob.
    void DrawSlider(QPainter& painter, const QRect& rect, quint32& sliderWidth, bool on,
                    const QColor& knob, const QColor& track) const;

    QColor FDisColor;
    quint32 FSliderWidth = 0;

private:
    static QRect knobRectIn(const QRect& track, quint32& sliderWidth, bool on);
    static QRect captionRectIn(const QRect& track, quint32 sliderWidth, bool on);
};

}  // namespace velloran::controls
