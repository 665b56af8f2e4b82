/*
 * Keeps a skin's objects in creation order with a name index, and routes painting, ticks and mouse
 * events to them. Events arrive in widget coordinates and are turned into skin coordinates through
 * the scale factors. The first visible object in creation order that takes an event and contains
 * the point gets it, and a press it accepts captures the later release (and, for the left button,
 * the drags). Containers gather on a stack while a skin is read and are merged by name when
 * closed; tab lists and the navigation list are kept alongside. clear() and the destructor tell
 * the observer first and null the raw pointers before the objects go.
 */
#include "tcBench.h"

#include "tcGuiImage.h"

#include <QPainter>

#include <cmath>

tcBench::tcBench() = default;

tcBench::tcBench(const QString &path) : tcXmlData(path) {}

tcBenchObserver::~tcBenchObserver() = default;

tcBench::~tcBench()
{
    if (m_observer) {
        m_observer->objectsCleared();
    }
    m_focused = nullptr;
    // Objects point at each other (frames, labels, images); drop the index first so that no
    // lookup can reach a half-destroyed registry.
    m_index.clear();
    // Captures and focus are plain pointers into m_objects, so they are nulled before the objects
    // are destroyed.
    m_leftCapture = nullptr;
    m_rightCapture = nullptr;
    m_objects.clear();
}

const tcXmlData::StateEntry *tcBench::stateTable() const
{
    return nullptr;
}

void tcBench::focusNext()
{
    stepNavigation(1);
}

void tcBench::focusPrevious()
{
    stepNavigation(-1);
}

void tcBench::stepNavigation(int direction)
{
    const int count = int(m_navigation.size());
    if (count == 0) {
        return;
    }
    int start = m_navigationIndex;
    if (start < 0 || start >= count) {
        // With no valid current entry the walk starts just outside the list. Direction 1 uses
        // start -1, so index 0 is tried first; direction -1 with count 4 uses start 4, so index 3
        // is tried first.
        start = direction > 0 ? -1 : count;
    }
    for (int step = 1; step <= count; ++step) {
        // The double modulo keeps the index in 0..count-1 even when start + direction*step is
        // negative, since % keeps the dividend's sign. Start 0, direction -1, count 4 gives (-1 %
        // 4 + 4) % 4 = 3.
        const int index = ((start + direction * step) % count + count) % count;
        tcGuiObject *object = findObject(m_navigation[size_t(index)]);
        // Missing or hidden entries are skipped; after count tries without a visible one, nothing
        // changes.
        if (!object || !object->isVisible()) {
            continue;
        }
        // The old entry is unmarked only once a new one is found, so a step that finds nothing
        // leaves the mark where it was.
        if (m_navigationIndex >= 0 && m_navigationIndex < count) {
            if (tcGuiObject *old = findObject(m_navigation[size_t(m_navigationIndex)])) {
                old->setMarked(false);
            }
        }
        m_navigationIndex = index;
        object->setMarked(true);
        return;
    }
}

void tcBench::selectNavigation(const tcString &name)
{
    for (int i = 0; i < int(m_navigation.size()); ++i) {
        // The first entry with the name is picked. The current entry is skipped, so selecting it
        // again changes nothing.
        if (m_navigation[size_t(i)] != name || i == m_navigationIndex) {
            continue;
        }
        if (m_navigationIndex >= 0 && m_navigationIndex < int(m_navigation.size())) {
            if (tcGuiObject *old = findObject(m_navigation[size_t(m_navigationIndex)])) {
                old->setMarked(false);
            }
        }
        m_navigationIndex = i;
        // The index moves even when no object has the name, leaving no entry marked.
        if (tcGuiObject *object = findObject(name)) {
            object->setMarked(true);
        }
        return;
    }
}

void tcBench::stepFocused(int) {}

void tcBench::setCoarseFocused(bool) {}

bool tcBench::inputBlocked(int) const
{
    return false;
}

void tcBench::paint(QPainter &painter, const QRect &rect)
{
    const tcDecorationPass pass;
    // Objects see the area being painted as the painter's clip, so that one whose values
    // changed can repaint only the part it asked for.
    painter.save();
    // IntersectClip keeps a clip the caller already set, so this paint cannot draw outside it.
    painter.setClipRect(rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    for (const auto &object : m_objects) {
        if (object->intersects(rect)) {
            object->paint(painter);
        }
    }
    painter.restore();
}

bool tcBench::scrollWidgetArea(const QRect &, int)
{
    return false;
}

void tcBench::holdRepaints(bool) {}

void tcBench::tick()
{
    for (const auto &object : m_objects) {
        object->tick();
    }
}

bool tcBench::animating() const
{
    for (const auto &object : m_objects) {
        if (object->animating()) {
            return true;
        }
    }
    return false;
}

void tcBench::requestAnimation()
{
    if (m_animationRequest) {
        m_animationRequest();
    }
}

void tcBench::clear()
{
    if (m_observer) {
        m_observer->objectsCleared();
    }
    m_focused = nullptr;
    m_leftCapture = nullptr;
    m_rightCapture = nullptr;
    m_index.clear();
    m_objects.clear();
    m_openContainers.clear();
    m_containers.clear();
    m_containerIndex.clear();
    m_tabListIndex.clear();
    m_tabLists.clear();
    m_pictures.clear();
    m_navigation.clear();
    // Pictures, the navigation position and the focus style are reset too, so the next skin read
    // into this bench starts from nothing.
    m_navigationIndex = -1;
    m_focusStyle = tcFocusStyle();
}

tcGuiObject *tcBench::addObject(std::unique_ptr<tcGuiObject> object)
{
    if (!object) {
        return nullptr;
    }
    tcGuiObject *added = object.get();
    // emplace keeps the first object under a name. A later object with the same full name is still
    // stored and painted, but findObject() returns the earlier one.
    m_index.emplace(std::string(tcNameView(added->name())), added);
    m_objects.push_back(std::move(object));
    return added;
}

const tcSkinFont *tcBench::findFont(const char *) const
{
    return nullptr;
}

void tcBench::message(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    messageV(format, args);
    va_end(args);
}

tcGuiObject *tcBench::findObject(const tcString &name) const
{
    return findObject(tcNameView(name));
}

tcGuiObject *tcBench::findObject(std::string_view name) const
{
    // Finding by string_view relies on the transparent tcNameHash and std::equal_to<>, so no
    // std::string is built for the lookup.
    const auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second;
}

tcGuiObject *tcBench::findObjectOfKind(const tcString &name, tcGuiKind kind) const
{
    tcGuiObject *object = findObject(name);
    return object && object->kind() == kind ? object : nullptr;
}

void tcBench::openContainer(const tcString &fullName)
{
    m_openContainers.push_back(tcSkinContainer{fullName, {}});
}

void tcBench::closeContainer()
{
    // A close with no open container is ignored.
    if (m_openContainers.empty()) {
        return;
    }
    tcSkinContainer closed = std::move(m_openContainers.back());
    m_openContainers.pop_back();
    // A container opened again under the same name keeps one record with all its members.
    const auto known = m_containerIndex.find(tcNameView(closed.name));
    if (known != m_containerIndex.end()) {
        std::vector<tcString> &members = m_containers[known->second].members;
        for (tcString &member : closed.members) {
            members.push_back(std::move(member));
        }
        return;
    }
    // The index holds a position in m_containers rather than a pointer, since push_back may move
    // the vector's elements.
    m_containerIndex.emplace(std::string(tcNameView(closed.name)), m_containers.size());
    m_containers.push_back(std::move(closed));
}

void tcBench::addContainerMember(const tcString &name)
{
    if (!m_openContainers.empty()) {
        m_openContainers.back().members.push_back(name);
    }
}

tcString tcBench::containerPrefix() const
{
    if (m_openContainers.empty()) {
        return tcString();
    }
    // The innermost name is already the full name given to openContainer(), so "A::B" gives the
    // prefix "A::B::".
    tcString prefix = m_openContainers.back().name;
    prefix += "::";
    return prefix;
}

const tcSkinContainer *tcBench::findContainer(const tcString &name) const
{
    const auto it = m_containerIndex.find(tcNameView(name));
    return it == m_containerIndex.end() ? nullptr : &m_containers[it->second];
}

tcSkinTabList *tcBench::findTabList(const tcString &name)
{
    const auto it = m_tabListIndex.find(tcNameView(name));
    return it == m_tabListIndex.end() ? nullptr : it->second;
}

tcSkinTabList *tcBench::addTabList(const tcString &name)
{
    // Lists are held by unique_ptr so that the index's pointers stay valid as the vector grows.
    // Under a duplicate name the index keeps the first list, but the new one is still stored and
    // returned.
    m_tabLists.push_back(std::make_unique<tcSkinTabList>());
    tcSkinTabList *list = m_tabLists.back().get();
    list->name = name;
    m_tabListIndex.emplace(std::string(tcNameView(name)), list);
    return list;
}

void tcBench::setScale(double x, double y)
{
    // Example: setScale(2.0, NaN) gives x 2.0 and y 1.0, and the bench is scaled. setScale(1.0,
    // 1.0) leaves it unscaled, so every conversion returns its input.
    const auto usable = [](double f) { return std::isfinite(f) && f > 0.0 ? f : 1.0; };
    x = usable(x);
    y = usable(y);
    m_scaled = x != 1.0 || y != 1.0;
    m_scaleX = m_scaled ? x : 1.0;
    m_scaleY = m_scaled ? y : 1.0;
}

int tcBench::scaleX(int n) const
{
    return m_scaled ? int(std::lround(n * m_scaleX)) : n;
}

int tcBench::scaleY(int n) const
{
    return m_scaled ? int(std::lround(n * m_scaleY)) : n;
}

int tcBench::toSkinX(int x) const
{
    // Adding 0.5 before truncating rounds to the nearest skin pixel for positive coordinates:
    // widget x 5 at scale 2 gives int(2.5 + 0.5) = 3.
    return m_scaled ? int(x / m_scaleX + 0.5) : x;
}

int tcBench::toSkinY(int y) const
{
    return m_scaled ? int(y / m_scaleY + 0.5) : y;
}

QRect tcBench::toSkinRect(const QRect &rect) const
{
    if (!m_scaled) {
        return rect;
    }
    // Edges are cut to whole skin pixels; one more pixel on the far sides covers the skin
    // pixels that the widget rectangle only partly overlaps.
    const int left = int(rect.left() / m_scaleX);
    const int top = int(rect.top() / m_scaleY);
    const int right = int(rect.right() / m_scaleX) + 1;
    const int bottom = int(rect.bottom() / m_scaleY) + 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect tcBench::toWidgetRect(const QRect &rect) const
{
    if (!m_scaled) {
        return rect;
    }
    const int left = int(rect.left() * m_scaleX);
    const int top = int(rect.top() * m_scaleY);
    // Multiplying right + 1 covers the whole last skin pixel: at scale 1.5, skin columns 0..3 give
    // widget columns 0..int(4 * 1.5) = 6.
    const int right = int((rect.right() + 1) * m_scaleX);
    const int bottom = int((rect.bottom() + 1) * m_scaleY);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int tcBench::routePressLeft(int x, int y)
{
    x = toSkinX(x);
    y = toSkinY(y);
    // The first visible object that takes left presses and contains the point decides alone; if it
    // declines, no object after it is tried. Only a taken press captures, so that
    // routeReleaseLeft() reaches the same object.
    for (const auto &object : m_objects) {
        if (object->isVisible() && object->takesLeft() && object->contains(x, y)) {
            if (object->pressLeft(x, y)) {
                m_leftCapture = object.get();
                return PressTaken;
            }
            return PressDeclined;
        }
    }
    return PressMissed;
}

int tcBench::routePressRight(int x, int y)
{
    x = toSkinX(x);
    y = toSkinY(y);
    for (const auto &object : m_objects) {
        if (object->isVisible() && object->takesRight() && object->contains(x, y)) {
            if (object->pressRight(x, y)) {
                m_rightCapture = object.get();
                return PressTaken;
            }
            return PressDeclined;
        }
    }
    return PressMissed;
}

bool tcBench::routeReleaseLeft(int x, int y)
{
    if (!m_leftCapture) {
        return false;
    }
    tcGuiObject *object = m_leftCapture;
    // The capture is cleared before release() runs, so a release that leads back into routing
    // finds no capture.
    m_leftCapture = nullptr;
    object->release(toSkinX(x), toSkinY(y));
    return true;
}

bool tcBench::routeReleaseRight(int x, int y)
{
    if (!m_rightCapture) {
        return false;
    }
    tcGuiObject *object = m_rightCapture;
    m_rightCapture = nullptr;
    object->release(toSkinX(x), toSkinY(y));
    return true;
}

bool tcBench::routeMove(int x, int y, int modifiers)
{
    x = toSkinX(x);
    y = toSkinY(y);
    // A captured object gets every move, even outside its area. Otherwise every visible hover
    // tracker sees the point, and false tells the caller that no drag happened.
    if (m_leftCapture) {
        m_leftCapture->drag(x, y, modifiers);
        return true;
    }
    for (const auto &object : m_objects) {
        if (object->isVisible() && object->tracksHover()) {
            object->hover(x, y, modifiers);
        }
    }
    return false;
}

bool tcBench::routeWheel(int x, int y, int steps, int modifiers)
{
    x = toSkinX(x);
    y = toSkinY(y);
    for (const auto &object : m_objects) {
        // Only the first visible wheel taker under the point gets the steps; objects behind it in
        // creation order never see them.
        if (object->isVisible() && object->takesWheel() && object->contains(x, y)) {
            object->wheel(steps, modifiers);
            return true;
        }
    }
    return false;
}

bool tcBench::routeDoubleClick(int x, int y)
{
    x = toSkinX(x);
    y = toSkinY(y);
    for (const auto &object : m_objects) {
        if (object->isVisible() && object->takesDoubleClick() && object->contains(x, y)) {
            object->doubleClick(x, y);
            return true;
        }
    }
    return false;
}

bool tcBench::routeKeyStep(int x, int y, int steps, int modifiers)
{
    // The target comes from keyStepTarget(), so key steps follow the same first-match rule as
    // presses.
    tcGuiObject *target = keyStepTarget(x, y);
    if (!target) {
        return false;
    }
    target->keyStep(steps, modifiers);
    return true;
}

tcGuiObject *tcBench::keyStepTarget(int x, int y) const
{
    x = toSkinX(x);
    y = toSkinY(y);
    for (const auto &object : m_objects) {
        if (object->isVisible() && object->takesKeySteps() && object->contains(x, y)) {
            return object.get();
        }
    }
    return nullptr;
}

void tcBench::showAllObjects()
{
    for (const auto &object : m_objects) {
        // Decorations and images that other objects name are left as they are, since other objects
        // draw them.
        if (object->isDecoration()) {
            continue;
        }
        if (object->kind() == tcGuiKind::Image &&
            static_cast<const tcGuiImage *>(object.get())->isReferenced()) {
            continue;
        }
        object->show(true);
    }
}
