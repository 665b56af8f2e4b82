/*
 * Shared scaffolding for the control tests. Callbacks append "kind id value" strings to one
 * process-wide notes list. Strip helpers paint frame sequences into PNG pictures for a skin.
 * ControlBench records every area it is asked to repaint. HostDriver sends mouse, wheel and key
 * events to the host widget. ShownPanel writes a skin, loads it into a bench that the host widget
 * takes over, numbers and shows every object, and clears the notes and the repaint record last, so
 * a test sees only what happens after loading.
 */
#pragma once

#include "skinTestSupport.h"

#include "tcGuiObject.h"
#include "tcKWGuiWidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

// Notifications of the controls under test, in the order they came.
inline std::vector<std::string> &notes()
{
    // A function-local static gives one list shared by every test in the process; ShownPanel::load
    // empties it, so notes from an earlier test never leak into the next.
    static std::vector<std::string> list;
    return list;
}

inline void note(const char *what, int id, int value)
{
    // For example, note("value", 3, 7) records "value 3 7"; noteOf builds the same text from an
    // object's control id, so tests compare plain strings.
    notes().push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(value));
}

inline void onValue(void *, int id, int value)
{
    note("value", id, value);
}
inline void onPreview(void *, int id, int value)
{
    note("preview", id, value);
}
inline void onCommitted(void *, int id, int value)
{
    note("commit", id, value);
}
inline void onSelected(void *, int id, int value)
{
    note("selected", id, value);
}
inline void onClicked(void *, int id)
{
    // Clicks carry no value, so 0 is recorded to keep the three-field form.
    note("clicked", id, 0);
}
inline void onDoubleClicked(void *, int id)
{
    note("dclicked", id, 0);
}
inline void onSwitch(void *, int id, bool on)
{
    // The switch state is written as 1 or 0, e.g. "toggled 5 1" when switched on.
    note("toggled", id, on ? 1 : 0);
}
inline void onText(void *, int id, const tcString &text)
{
    // Text notes end with the text itself in place of a number.
    notes().push_back("text " + std::to_string(id) + " " + text.text());
}
inline void onItem(void *, int id, int index, bool on)
{
    // Item notes carry four fields: id, item index, then 1 or 0 for its state.
    notes().push_back("item " + std::to_string(id) + " " + std::to_string(index) + " " +
                      (on ? "1" : "0"));
}

// A strip of frames, each painted by paintFrame(painter, frame, area), saved as a PNG.
inline void saveStrip(const QString &path, int frames, int width, int height, bool vertical,
                      const std::function<void(QPainter &, int, const QRect &)> &paintFrame)
{
    // Vertical strips stack frames downward, the others side by side: 4 frames of 20 x 10 give a
    // 20 x 40 image, or 80 x 10 when horizontal.
    QImage image(vertical ? width : width * frames, vertical ? height * frames : height,
                 QImage::Format_ARGB32);
    // Pixels a frame leaves unpainted stay transparent in the saved PNG.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int i = 0; i < frames; ++i) {
        const QRect area =
            vertical ? QRect(0, i * height, width, height) : QRect(i * width, 0, width, height);
        paintFrame(painter, i, area);
    }
    // Painting is ended before the image is saved, so the image is not read while the painter is
    // still active on it.
    painter.end();
    // The result of save is not checked; a failed write shows up only when the skin loads.
    image.save(path);
}

inline void solidStrip(const QString &path, int frames, int width, int height, bool vertical,
                       const std::function<QRgb(int)> &colourOf)
{
    // Each frame is filled whole with colourOf(frame index); capturing by reference is fine
    // because saveStrip calls the lambda before returning.
    saveStrip(path, frames, width, height, vertical, [&](QPainter &p, int i, const QRect &area) {
        p.fillRect(area, QColor(colourOf(i)));
    });
}

// A bench that remembers the skin areas it was asked to repaint.
class ControlBench : public RecordingBench
{
public:
    using RecordingBench::RecordingBench;

    void invalidate(const QRect &rect) override
    {
        // The rect is recorded before it is passed on, so the base bench still handles it.
        invalidated.push_back(rect);
        RecordingBench::invalidate(rect);
    }
    // Every area asked for since the last call lies inside limit, and there was at least one.
    bool repaintedOnlyWithin(const QRect &limit)
    {
        // An empty record counts as failure, so a change that asked for no repaint fails the
        // check; the record is cleared either way, so each check covers only the requests made
        // since the previous one.
        const bool within =
            !invalidated.empty() && std::all_of(invalidated.begin(), invalidated.end(),
                                                [&](const QRect &r) { return limit.contains(r); });
        invalidated.clear();
        return within;
    }

    // Kept public so tests can read or clear it directly, as ShownPanel::load does.
    std::vector<QRect> invalidated;
};

// Real input for the host widget: presses, throttled moves, wheel notches and keys.
struct HostDriver
{
    tcKWGuiWidget *host = nullptr;

    static Qt::KeyboardModifiers keyModifiers(int bits)
    {
        // Only the shift and control bits are mapped; any other bits are dropped.
        Qt::KeyboardModifiers m;
        if (bits & ModShift) {
            m |= Qt::ShiftModifier;
        }
        if (bits & ModControl) {
            m |= Qt::ControlModifier;
        }
        return m;
    }
    // Left button with no modifiers, at widget coordinates.
    void press(QPoint at) { QTest::mousePress(host, Qt::LeftButton, Qt::NoModifier, at); }
    void release(QPoint at) { QTest::mouseRelease(host, Qt::LeftButton, Qt::NoModifier, at); }
    void click(QPoint at)
    {
        press(at);
        release(at);
    }
    // A pointer move that the widget processes (moves are taken once per 100 ms).
    bool move(QPoint at, int modifiers = 0, bool leftHeld = false)
    {
        // Waits up to two seconds for the throttle to lift; if it has not lifted by then, no event
        // is sent and false is returned, so the caller can fail rather than lose the move.
        if (!QTest::qWaitFor([this] { return !host->isMoveThrottled(); }, 2000)) {
            return false;
        }
        // The button that changed is NoButton, because a move presses nothing; the held-buttons
        // field carries the left button during drags. sendEvent delivers the event synchronously.
        QMouseEvent event(QEvent::MouseMove, QPointF(at), host->mapToGlobal(QPointF(at)),
                          Qt::NoButton, leftHeld ? Qt::LeftButton : Qt::NoButton,
                          keyModifiers(modifiers));
        QCoreApplication::sendEvent(host, &event);
        return true;
    }
    void wheel(QPoint at, int notches, int modifiers = 0)
    {
        // 120 is one wheel notch of angle delta, so notches = -2 gives a y delta of -240; no pixel
        // delta is given.
        QWheelEvent event(QPointF(at), host->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, keyModifiers(modifiers),
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(host, &event);
    }
    void key(QPoint at, Qt::Key key, int modifiers = 0)
    {
        // The pointer is placed at `at` first, through the throttled move, before the key click;
        // the move's result is not checked.
        move(at);
        QTest::keyClick(host, key, keyModifiers(modifiers));
    }
};

// A test skin loaded into a shown host widget, every object visible and numbered from firstId.
// The derived panel writes the skin's pictures into folder() first, then calls load().
struct ShownPanel
{
    // Same folder that writeSkin uses, so pictures written here sit beside skin.xml.
    QString folder() const { return dir.filePath(QStringLiteral("gp_skins/test")); }

    void load(const char *skin, int firstId)
    {
        writeSkin(dir, skin);
        // The bench is created here and handed to the host later; the raw pointer is kept so the
        // tests can reach it after ownership moves.
        auto owned = std::make_unique<ControlBench>(folder());
        bench = owned.get();
        bench->attach(&host);
        // A zero return means the skin loaded. The result is stored rather than asserted, so the
        // test decides how to fail.
        loaded = bench->load() == 0;
        bench->fitHostWindow();
        bench->setPaintUngrouped(true);
        bench->showAllObjects();
        // Ids are consecutive in objects() order: with firstId 100 and three objects they are 100,
        // 101 and 102.
        int id = firstId;
        for (const auto &object : bench->objects()) {
            object->setControlId(id++);
            object->setHostWidget(&host);
        }
        host.setBench(std::move(owned));
        host.show();
        // Like `loaded`, exposure is recorded for the test to check.
        exposed = QTest::qWaitForWindowExposed(&host);
        driver.host = &host;
        // Cleared after showing, so notes and repaint requests from loading and the first paint
        // are not counted.
        notes().clear();
        bench->invalidated.clear();
    }

    template <typename Kind>
    Kind *find(const char *name) const
    {
        // dynamic_cast gives null when the object is not a Kind, so a wrong type shows up as a
        // null pointer rather than a bad cast.
        return dynamic_cast<Kind *>(bench->findObject(std::string_view(name)));
    }
    QImage shot()
    {
        // repaint paints synchronously, so the grab shows the current state.
        host.repaint();
        return host.grab().toImage();
    }

    // Members are destroyed in reverse order, so the host and its bench go before the temporary
    // directory that holds their skin is removed.
    QTemporaryDir dir;
    tcKWGuiWidget host;
    ControlBench *bench = nullptr;
    HostDriver driver;
    bool loaded = false;
    bool exposed = false;
};

// Gives the same "kind id value" text as note, but takes the id from the object, so expected
// strings follow whatever id load assigned.
inline std::string noteOf(const char *what, const tcGuiObject *object, int value)
{
    return std::string(what) + " " + std::to_string(object->controlId()) + " " +
           std::to_string(value);
}
