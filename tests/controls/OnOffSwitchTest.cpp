/*
 * Tests TCustomOnOffSwitch and TRoundOnOffSwitch: defaults, knob, caption and hit-area geometry,
 * toggling by mouse and space bar, hover tracking, repaint only on real changes, font size from
 * height, the HLS and shading helpers, and rendered pixels. A global environment creates one
 * QApplication for the whole run. The fixture puts a 50-by-20 switch at kOrigin on a Backdrop
 * parent, next to a QLineEdit that starts with focus. Tests can then check whether a press moves
 * focus, and whether pixels outside the track still show the backdrop colour.
 */
#include "controls/OnOffSwitch.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// These PrintTo overloads live in Qt's namespace, so googletest finds them by argument-dependent
// lookup and failure messages show colours, strings and rectangles readably.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QColor& color, std::ostream* os) {
    *os << "RGB(" << color.red() << ", " << color.green() << ", " << color.blue() << ")";
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QRect& rect, std::ostream* os) {
    *os << "QRect(x " << rect.x() << ", y " << rect.y() << ", w " << rect.width() << ", h "
        << rect.height() << ")";
}
QT_END_NAMESPACE

namespace velloran::controls {
namespace {

// One QApplication for the whole run; falls back to the offscreen platform without a display.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Forces the offscreen platform only when no platform is chosen and neither an X11 nor a
        // Wayland display is set. A chosen platform or a real display is left as it is.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // argc and argv are static because QApplication keeps references to them for its whole
        // lifetime.
        static int argc = 1;
        static char name[] = "controls_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    // Destroys the application after the last test, before googletest finishes.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Registers the environment during static initialisation, before any test runs. googletest takes
// ownership of the object.
[[maybe_unused]] const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

const QColor kBackdrop(255, 0, 255);
// The switch's default slider and on colours. The round switch's default off colour differs from
// TCustomOnOffSwitch's (193, 207, 220), as the defaults test shows.
const QColor kSliderColor(236, 234, 230);
const QColor kOnColor(86, 197, 60);
const QColor kOffColor(149, 173, 196);
const QColor kSilver(192, 192, 192);

int channelDistance(const QColor& a, const QColor& b) {
    // Largest per-channel difference; e.g. (150, 148, 149) against (149, 149, 149) gives 1. The
    // caption test uses it to allow for antialiasing.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        // Returning false lets every event, paint included, still reach the switch.
        return false;
    }
};

// A parent that paints its own backdrop, which the switch must leave visible.
class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBackdrop); }
};

// The main window's arrangement: a 50-by-20 switch on a coloured parent next to an editor.
class OnOffSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Host 120 by 60: the switch covers (10, 10)–(59, 29) and the editor sits below it at y
        // 35. The window must be exposed before grabs and focus checks can work.
        host.resize(120, 60);
        editor = new QLineEdit(&host);
        editor->setGeometry(10, 35, 100, 20);
        control = new TRoundOnOffSwitch(&host);
        control->setGeometry(kOrigin.x(), kOrigin.y(), 50, 20);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Every test starts with the editor focused, so a switch that takes focus is visible
        // through host.focusWidget().
        editor->setFocus();
    }

    void sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
        // A space key carries the text " " like a real key press. The autoRepeat flag lets cases
        // imitate a key held down.
        QKeyEvent event(type, key, modifiers,
                        key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
        QApplication::sendEvent(control, &event);
    }

    void sendMove(QPoint pos, Qt::MouseButtons buttons) {
        // button is NoButton as for any move; buttons is the held state, which the hover rule
        // inspects.
        QMouseEvent event(QEvent::MouseMove, pos, control->mapToGlobal(pos), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(control, &event);
    }

    // Paint events the switch received while the action ran and the queue drained.
    int paintsDuring(const std::function<void()>& action) {
        // The first wait lets repaints already pending arrive uncounted. The second lets repaints
        // queued by the action be delivered while the counter is installed.
        QTest::qWait(20);
        PaintCounter counter;
        control->installEventFilter(&counter);
        action();
        QTest::qWait(50);
        control->removeEventFilter(&counter);
        return counter.count;
    }

    QImage picture() {
        QTest::qWait(20);
        // Grabs the host rather than the switch, so the backdrop shows through wherever the switch
        // leaves pixels unpainted.
        return host.grab().toImage();
    }
    QColor pixel(const QImage& image, QPoint inControl) {
        // Converts switch coordinates to host-image coordinates, e.g. (0, 0) becomes (10, 10).
        return image.pixelColor(inControl + kOrigin);
    }

    static constexpr QPoint kOrigin{10, 10};
    Backdrop host;
    QLineEdit* editor = nullptr;
    TRoundOnOffSwitch* control = nullptr;
};

TEST(OnOffSwitchDefaults, BothClasses) {
    // TCustomOnOffSwitch defaults to 75 by 25, bold text and a dark-grey foreground. The caption
    // follows the unchecked state, so it starts as the off text.
    TCustomOnOffSwitch custom;
    EXPECT_EQ(custom.size(), QSize(75, 25));
    EXPECT_FALSE(custom.checked());
    EXPECT_EQ(custom.onColor(), kOnColor);
    EXPECT_EQ(custom.offColor(), QColor(193, 207, 220));
    EXPECT_EQ(custom.sliderColor(), kSliderColor);
    EXPECT_TRUE(custom.embossedText());
    EXPECT_EQ(custom.onText(), "ON");
    EXPECT_EQ(custom.offText(), "OFF");
    EXPECT_EQ(custom.caption(), "OFF");
    EXPECT_TRUE(custom.font().bold());
    EXPECT_EQ(custom.palette().color(custom.foregroundRole()), QColor(85, 85, 85));
    EXPECT_EQ(custom.focusPolicy(), Qt::TabFocus);

    // The round variant is 60 by 25 with non-bold white text, its own off colour, silver for
    // disabled, and slider width 0.
    TRoundOnOffSwitch round;
    EXPECT_EQ(round.size(), QSize(60, 25));
    EXPECT_EQ(round.offColor(), kOffColor);
    EXPECT_EQ(round.onColor(), kOnColor);
    EXPECT_EQ(round.disabledColor(), kSilver);
    EXPECT_EQ(round.sliderWidth(), 0u);
    EXPECT_FALSE(round.font().bold());
    EXPECT_EQ(round.palette().color(round.foregroundRole()), QColor(Qt::white));
    EXPECT_EQ(round.caption(), "OFF");
}

TEST_F(OnOffSwitchTest, GeometryOfTheWindowsSwitch) {
    struct Case {
        const char* name;
        bool checked;
        quint32 sliderWidth;
        QRect knob;
        QRect caption;
        QRect hitArea;
    };
    // For a 50-by-20 switch, the track is inset one pixel to (1, 1, 48, 18) and the knob another
    // two, to height 14. A slider width below 14 keeps a 14-wide knob; width 20 widens it by 6 and
    // narrows the caption from 28 to 22. The hit area is the half of the width on the knob's side.
    const std::vector<Case> cases = {
        {"off, width 0: 14-pixel circle at the left", false, 0, QRect(3, 3, 14, 14),
         QRect(17, 3, 28, 14), QRect(0, 0, 25, 20)},
        {"on, width 0: circle at the right", true, 0, QRect(33, 3, 14, 14), QRect(3, 3, 28, 14),
         QRect(25, 0, 25, 20)},
        {"off, width 14 is still the circle", false, 14, QRect(3, 3, 14, 14), QRect(17, 3, 28, 14),
         QRect(0, 0, 25, 20)},
        {"off, width 20 widens the knob and narrows the caption", false, 20, QRect(3, 3, 20, 14),
         QRect(23, 3, 22, 14), QRect(0, 0, 25, 20)},
        {"on, width 20 keeps the knob 2 pixels inside the track", true, 20, QRect(27, 3, 20, 14),
         QRect(3, 3, 22, 14), QRect(25, 0, 25, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Width is set before state; each case sets both, so earlier cases leave nothing behind.
        control->setSliderWidth(c.sliderWidth);
        control->setChecked(c.checked);
        EXPECT_EQ(control->trackRect(), QRect(1, 1, 48, 18));
        EXPECT_EQ(control->knobRect(), c.knob);
        EXPECT_EQ(control->captionRect(), c.caption);
        EXPECT_EQ(control->sliderRect(), c.hitArea);
        EXPECT_EQ(control->sliderWidth(), c.sliderWidth) << "drawing must not change the setting";
    }
}

TEST(OnOffSwitchHitArea, HalfOfTheWidthRoundsToEven) {
    struct Case {
        const char* name;
        int width;
        int half;
    };
    // The unchecked hit area is width/2 rounded half to even. The checked one takes the remainder,
    // so the two halves always add up to the width, e.g. 49 gives 24 and 25.
    const std::vector<Case> cases = {
        {"even width", 50, 25},           {"24.5 goes down to 24", 49, 24},
        {"25.5 goes up to 26", 51, 26},   {"37.5 goes up to 38", 75, 38},
        {"36.5 goes down to 36", 73, 36},
    };
    TRoundOnOffSwitch control;
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control.resize(c.width, 20);
        control.setChecked(false);
        EXPECT_EQ(control.sliderRect(), QRect(0, 0, c.half, 20));
        control.setChecked(true);
        EXPECT_EQ(control.sliderRect(), QRect(c.half, 0, c.width - c.half, 20));
    }
}

TEST_F(OnOffSwitchTest, MousePress) {
    struct Case {
        const char* name;
        bool checkedBefore;
        QPoint pos;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool checkedAfter;
        bool focused;
    };
    // A plain left press inside the hit area toggles at once and takes focus. A left press on the
    // caption half only takes focus. Any modifier, or another button, does neither. Columns 24 and
    // 25 pin the hit-area edge at x 25 for width 50.
    const std::vector<Case> cases = {
        {"off: press on the knob turns it on", false, {5, 10}, Qt::LeftButton, {}, true, true},
        {"off: last knob-half column", false, {24, 19}, Qt::LeftButton, {}, true, true},
        {"off: press on the caption only focuses",
         false,
         {45, 10},
         Qt::LeftButton,
         {},
         false,
         true},
        {"off: first caption-half column", false, {25, 0}, Qt::LeftButton, {}, false, true},
        {"on: press on the knob turns it off", true, {45, 10}, Qt::LeftButton, {}, false, true},
        {"on: first knob-half column", true, {25, 10}, Qt::LeftButton, {}, false, true},
        {"on: press on the caption only focuses", true, {24, 10}, Qt::LeftButton, {}, true, true},
        {"Shift blocks", false, {5, 10}, Qt::LeftButton, Qt::ShiftModifier, false, false},
        {"Ctrl blocks", false, {5, 10}, Qt::LeftButton, Qt::ControlModifier, false, false},
        {"Alt blocks", false, {5, 10}, Qt::LeftButton, Qt::AltModifier, false, false},
        {"right button blocks", false, {5, 10}, Qt::RightButton, {}, false, false},
        {"middle button blocks", false, {5, 10}, Qt::MiddleButton, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control->setChecked(c.checkedBefore);
        // Refocusing the editor each case keeps the focus check independent of the case before it.
        editor->setFocus();
        QTest::mousePress(control, c.button, c.modifiers, c.pos);
        EXPECT_EQ(control->checked(), c.checkedAfter) << "after the press";
        EXPECT_EQ(control->caption(), c.checkedAfter ? "ON" : "OFF");
        EXPECT_EQ(host.focusWidget() == control, c.focused);
        QTest::mouseRelease(control, c.button, c.modifiers, c.pos);
        EXPECT_EQ(control->checked(), c.checkedAfter) << "the release changes nothing";
    }
}

TEST_F(OnOffSwitchTest, LeftPressWhileAnotherButtonIsHeldDoesNothing) {
    // The button that changed is left, but the held buttons include right as well. Such a press
    // must neither toggle nor take focus.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 10), control->mapToGlobal(QPoint(5, 10)),
                      Qt::LeftButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    EXPECT_FALSE(control->checked());
    EXPECT_NE(host.focusWidget(), control);
}

TEST_F(OnOffSwitchTest, DoubleClickFlipsOnce) {
    // Through the window, so that the second press arrives as the double click it is.
    QWindow* window = host.windowHandle();
    ASSERT_NE(window, nullptr);
    QSignalSpy toggles(control, &TCustomOnOffSwitch::toggled);
    // The first press toggles the switch. The double-click event that follows must not toggle
    // again, so one double click makes one signal. Once the switch is on, (45, 10) lies in the hit
    // area, so the second double click turns it off.
    QTest::mouseDClick(window, Qt::LeftButton, {}, kOrigin + QPoint(5, 10));
    EXPECT_TRUE(control->checked());
    EXPECT_EQ(toggles.count(), 1);
    QTest::mouseDClick(window, Qt::LeftButton, {}, kOrigin + QPoint(45, 10));
    EXPECT_FALSE(control->checked());
    EXPECT_EQ(toggles.count(), 2);
}

TEST_F(OnOffSwitchTest, NoDragging) {
    // The press toggles the switch on. Moving to (45, 10), now the caption side, and releasing
    // there must not move it back.
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseMove(control, QPoint(45, 10));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(45, 10));
    EXPECT_TRUE(control->checked());
}

TEST_F(OnOffSwitchTest, SpaceBar) {
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        bool checkedAfter;
    };
    const auto press = QEvent::KeyPress;
    const auto release = QEvent::KeyRelease;
    // Only a release that is not an auto-repeat flips the switch, whatever the modifiers. Presses
    // and auto-repeated events are ignored, so a key held down flips it once, when finally
    // released. Other keys never flip it.
    const std::vector<Case> cases = {
        {"release flips", {{release, Qt::Key_Space, {}, false}}, true},
        {"release with Shift flips", {{release, Qt::Key_Space, Qt::ShiftModifier, false}}, true},
        {"release with Ctrl and Alt flips",
         {{release, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, false}},
         true},
        {"press alone does nothing", {{press, Qt::Key_Space, {}, false}}, false},
        {"press and release flip once",
         {{press, Qt::Key_Space, {}, false}, {release, Qt::Key_Space, {}, false}},
         true},
        {"held down: repeats do nothing, the real release flips",
         {{press, Qt::Key_Space, {}, false},
          {release, Qt::Key_Space, {}, true},
          {press, Qt::Key_Space, {}, true},
          {release, Qt::Key_Space, {}, false}},
         true},
        {"a repeat's release alone does nothing", {{release, Qt::Key_Space, {}, true}}, false},
        {"other keys do nothing",
         {{release, Qt::Key_Return, {}, false},
          {release, Qt::Key_Enter, {}, false},
          {release, Qt::Key_Right, {}, false}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control->setChecked(false);
        for (const auto& k : c.keys) {
            sendKey(k.type, k.key, k.modifiers, k.autoRepeat);
        }
        EXPECT_EQ(control->checked(), c.checkedAfter);
        EXPECT_EQ(control->caption(), c.checkedAfter ? "ON" : "OFF");
    }
}

TEST_F(OnOffSwitchTest, HoverFollowsTheHitArea) {
    struct Case {
        const char* name;
        bool checked;
        QPoint pos;
        Qt::MouseButtons buttons;
        bool hoverBefore;
        bool hoverAfter;
    };
    // mouseHover is true only while the pointer is inside sliderRect(). With a button held, the
    // move leaves it unchanged; that case starts from outside, so it stays false.
    const std::vector<Case> cases = {
        {"off: over the knob half", false, {5, 10}, Qt::NoButton, false, true},
        {"off: over the caption half", false, {30, 10}, Qt::NoButton, true, false},
        {"on: over the knob half", true, {30, 10}, Qt::NoButton, false, true},
        {"a held button freezes it", false, {5, 10}, Qt::LeftButton, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control->setChecked(c.checked);
        // The first move sets the starting hover state: the hit-area centre for true, or (-1, -1)
        // outside the switch for false.
        sendMove(c.hoverBefore ? control->sliderRect().center() : QPoint(-1, -1), Qt::NoButton);
        sendMove(c.pos, c.buttons);
        EXPECT_EQ(control->mouseHover(), c.hoverAfter);
    }
    sendMove(QPoint(5, 10), Qt::NoButton);
    // Leaving the widget clears hover even when the last move was over the hit area.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
    EXPECT_FALSE(control->mouseHover());
}

TEST_F(OnOffSwitchTest, OnlyChangedValuesRepaint) {
    using Setter = std::function<void(TRoundOnOffSwitch&)>;
    struct Case {
        const char* name;
        Setter same;
        Setter different;
    };
    // Each "same" setter passes the value in place when its case runs. That is the default,
    // because every case changes only its own property. The switch must then get no paint event;
    // the "different" value must get at least one.
    const std::vector<Case> cases = {
        {"Checked", [](auto& s) { s.setChecked(false); }, [](auto& s) { s.setChecked(true); }},
        {"OnColor", [](auto& s) { s.setOnColor(kOnColor); },
         [](auto& s) { s.setOnColor(Qt::red); }},
        {"OffColor", [](auto& s) { s.setOffColor(kOffColor); },
         [](auto& s) { s.setOffColor(Qt::red); }},
        {"SliderColor", [](auto& s) { s.setSliderColor(kSliderColor); },
         [](auto& s) { s.setSliderColor(Qt::red); }},
        {"EmbossedText", [](auto& s) { s.setEmbossedText(true); },
         [](auto& s) { s.setEmbossedText(false); }},
        {"OnText", [](auto& s) { s.setOnText("ON"); }, [](auto& s) { s.setOnText("YES"); }},
        {"OffText", [](auto& s) { s.setOffText("OFF"); }, [](auto& s) { s.setOffText("NO"); }},
        {"DisabledColor", [](auto& s) { s.setDisabledColor(kSilver); },
         [](auto& s) { s.setDisabledColor(Qt::red); }},
        {"SliderWidth", [](auto& s) { s.setSliderWidth(0); },
         [](auto& s) { s.setSliderWidth(20); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paintsDuring([&] { c.same(*control); }), 0);
        EXPECT_GT(paintsDuring([&] { c.different(*control); }), 0);
    }
}

TEST_F(OnOffSwitchTest, TextSettersKeepTheCaption) {
    // Changing the text of the state not shown leaves the caption alone. Changing the current
    // state's text replaces it at once, as with "AN".
    control->setOnText("YES");
    EXPECT_EQ(control->caption(), "OFF");
    control->setOffText("NO");
    EXPECT_EQ(control->caption(), "NO");
    control->setChecked(true);
    EXPECT_EQ(control->caption(), "YES");
    control->setOnText("AN");
    EXPECT_EQ(control->caption(), "AN");
}

TEST_F(OnOffSwitchTest, FontSizeFollowsTheHeight) {
    struct Case {
        const char* name;
        int height;
        int pointSize;
    };
    // The point size comes from the height alone, e.g. 20 pixels gives 7 and 5 pixels gives 2. The
    // hit area always spans the full height.
    const std::vector<Case> cases = {
        {"30 pixels", 30, 11},
        {"the window's 20-pixel switch", 20, 7},
        {"default height", 25, 9},
        {"very low", 5, 2},
    };
    // A size set beforehand gives way at the next change of height.
    QFont large = control->font();
    large.setPointSize(20);
    control->setFont(large);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control->resize(50, c.height);
        EXPECT_EQ(control->font().pointSize(), c.pointSize);
        EXPECT_EQ(control->sliderRect().height(), c.height);
    }
}

TEST(OnOffSwitchShading, ShellHlsModel) {
    struct Case {
        const char* name;
        QColor rgb;
        Hls hls;
    };
    // The HLS scale runs 0–240 on each axis: white has luminance 240, pure red saturation 240, and
    // greys hue 160. The round trip is checked only for grey and fully saturated entries.
    const std::vector<Case> cases = {
        {"white", QColor(255, 255, 255), {160, 240, 0}},
        {"black", QColor(0, 0, 0), {160, 0, 0}},
        {"mid grey", QColor(128, 128, 128), {160, 120, 0}},
        {"red", QColor(255, 0, 0), {0, 120, 240}},
        {"green", QColor(0, 255, 0), {80, 120, 240}},
        {"blue", QColor(0, 0, 255), {160, 120, 240}},
        {"on colour", QColor(86, 197, 60), {72, 121, 130}},
        {"off colour", QColor(149, 173, 196), {140, 162, 68}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Hls hls = ColorRGBToHLS(c.rgb);
        EXPECT_EQ(hls.hue, c.hls.hue);
        EXPECT_EQ(hls.luminance, c.hls.luminance);
        EXPECT_EQ(hls.saturation, c.hls.saturation);
        if (c.hls.saturation == 0 || c.hls.saturation == 240) {
            EXPECT_EQ(ColorHLSToRGB(c.hls.hue, c.hls.luminance, c.hls.saturation), c.rgb);
        }
    }
    // Luminance values far above 240, which a negative value wrapped to 16 bits would give, still
    // come out as white.
    EXPECT_EQ(ColorHLSToRGB(160, 65516, 0), QColor(Qt::white)) << "wrapped grey";
    EXPECT_EQ(ColorHLSToRGB(160, 65496, 240), QColor(Qt::white)) << "wrapped blue";
}

TEST(OnOffSwitchShading, ShadowAndHighlight) {
    QPalette palette;
    // The Button and Dark roles are set so that shading the button colour by exactly -50 can come
    // out as the palette's Dark colour; -49 gives a computed shade instead.
    palette.setColor(QPalette::Button, QColor(212, 208, 200));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    enum Rule { kShadow, kHighlight };
    struct Case {
        const char* name;
        Rule rule;
        QColor color;
        int n;
        QColor expected;
    };
    // A negative n lowers luminance, and a result below zero wraps to white, as for dark grey and
    // navy. For saturated red, HighlightColor darkens by n (120 - 100 = 20). When that would go
    // below zero, it uses L + n instead, reaching white.
    const std::vector<Case> cases = {
        {"white caption: shadow of luminance 140", kShadow, Qt::white, -100, QColor(149, 149, 149)},
        {"dark-grey caption: luminance wraps to white", kShadow, QColor(85, 85, 85), -100,
         Qt::white},
        {"navy: luminance wraps to white", kShadow, QColor(0, 0, 128), -100, Qt::white},
        {"button colour by -50 is the button shadow", kShadow, QColor(212, 208, 200), -50,
         QColor(128, 128, 128)},
        {"button colour by -49 is shaded", kShadow, QColor(212, 208, 200), -49,
         QColor(166, 158, 142)},
        {"off track outline", kShadow, QColor(149, 173, 196), -50, QColor(85, 119, 153)},
        {"disabled knob: lighter silver", kShadow, QColor(192, 192, 192), 25,
         QColor(219, 219, 219)},
        {"on track rim: lighter", kHighlight, QColor(86, 197, 60), 100, QColor(228, 245, 224)},
        {"saturated red: shaded the other way", kHighlight, QColor(255, 0, 0), 100,
         QColor(43, 0, 0)},
        {"saturated red: L - n below zero goes back to L + n", kHighlight, QColor(255, 0, 0), 200,
         Qt::white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor actual = c.rule == kShadow
                                  ? TCustomOnOffSwitch::ShadowColor(c.color, c.n, palette)
                                  : TCustomOnOffSwitch::HighlightColor(c.color, c.n, palette);
        EXPECT_EQ(actual, c.expected);
    }
}

TEST_F(OnOffSwitchTest, Picture) {
    struct Case {
        const char* name;
        bool checked;
        bool enabled;
        bool wasDisabled;
        QPoint knobCentre;
        QColor knob;
        QColor track;
    };
    // Knob centres in switch coordinates for the off and on positions. The track samples at x 25
    // on rows 2 and 18 lie inside the track and clear of the knob in both positions.
    const QPoint left(9, 9);
    const QPoint right(39, 9);
    const std::vector<Case> cases = {
        {"off", false, true, false, left, kSliderColor, kOffColor},
        {"on", true, true, false, right, kSliderColor, kOnColor},
        {"disabled off", false, false, false, left, QColor(219, 219, 219), kSilver},
        {"disabled on", true, false, false, right, QColor(219, 219, 219), kSilver},
        {"enabled again", true, true, true, right, kSliderColor, kOnColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control->setChecked(c.checked);
        // Setting enabled to !wasDisabled first makes the "enabled again" case pass through the
        // disabled state. That shows re-enabling restores the normal colours.
        control->setEnabled(!c.wasDisabled);
        control->setEnabled(c.enabled);
        const QImage image = picture();
        EXPECT_EQ(pixel(image, c.knobCentre), c.knob) << "knob centre";
        EXPECT_EQ(pixel(image, c.knobCentre + QPoint(1, 1)), c.knob) << "knob centre";
        EXPECT_EQ(pixel(image, QPoint(25, 2)), c.track) << "free part of the track";
        EXPECT_EQ(pixel(image, QPoint(25, 18)), c.track) << "free part of the track";
        // The switch's corners sit outside the rounded track, so they must show the parent's
        // backdrop; the switch does not fill its own rectangle.
        EXPECT_EQ(pixel(image, QPoint(0, 0)), kBackdrop) << "corner outside the track";
        EXPECT_EQ(pixel(image, QPoint(49, 19)), kBackdrop) << "corner outside the track";
    }
}

TEST(OnOffSwitchCaption, ShadowAndDisabledGrey) {
    struct Case {
        const char* name;
        bool enabled;
        bool embossed;
        bool hasWhite;
        bool hasShadow;
        std::optional<bool> hasGrey;  // white edges over the shadow pass through this grey
    };
    const std::vector<Case> cases = {
        {"embossed: white text over its grey shadow", true, true, true, true, std::nullopt},
        {"not embossed: no shadow", true, false, true, false, false},
        {"disabled: grey text, no shadow", false, true, false, false, true},
    };
    // The shadow colour equals ShadowColor(white, -100) from the shading test. The grey is the
    // colour expected for disabled text.
    const QColor shadow(149, 149, 149);
    const QColor grey(160, 160, 160);
    // Large enough for glyph strokes several pixels thick.
    TRoundOnOffSwitch control;
    // A 200-by-90 switch makes glyph strokes several pixels thick, so solid text colours appear
    // alongside antialiased edges.
    control.resize(200, 90);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control.setEnabled(c.enabled);
        control.setEmbossedText(c.embossed);
        QTest::qWait(20);
        const QImage image = control.grab().toImage();
        // Adding one pixel to the right and bottom also scans the caption rectangle's outermost
        // column and row, where a shadow drawn offset may fall.
        const QRect caption = control.captionRect().adjusted(0, 0, 1, 1);
        bool white = false, shadowed = false, greyed = false;
        for (int y = caption.top(); y <= caption.bottom(); ++y) {
            for (int x = caption.left(); x <= caption.right(); ++x) {
                const QColor color = image.pixelColor(x, y);
                // A match within 2 per channel counts, which allows for antialiasing.
                white = white || channelDistance(color, Qt::white) <= 2;
                shadowed = shadowed || channelDistance(color, shadow) <= 2;
                greyed = greyed || channelDistance(color, grey) <= 2;
            }
        }
        EXPECT_EQ(white, c.hasWhite);
        EXPECT_EQ(shadowed, c.hasShadow);
        if (c.hasGrey) {
            EXPECT_EQ(greyed, *c.hasGrey);
        }
    }
}

}  // namespace
}  // namespace velloran::controls
