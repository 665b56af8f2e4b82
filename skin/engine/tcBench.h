#pragma once

#include "tcBenchObserver.h"
#include "tcGuiObject.h"
#include "tcPictureStore.h"
#include "tcSkinTables.h"
#include "tcXmlData.h"

#include <QRect>

#include <cstdarg>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

// The set of skin objects of a loaded skin and the run-time services the host widget uses:
// painting, repaint requests, mouse routing with capture and scaling. Reading a plain bench
// ignores every element; the skin vocabulary belongs to tcBenchMaster.
class tcBench : public tcXmlData
{
public:
    // Results of the press routing.
    enum PressResult : int { PressTaken = 0, PressDeclined = 1, PressMissed = 2 };

    tcBench();
    explicit tcBench(const QString &path);
    ~tcBench() override;

    const StateEntry *stateTable() const override;

    virtual void focusNext();
    virtual void focusPrevious();
    virtual void stepFocused(int steps);
    virtual void setCoarseFocused(bool on);
    virtual bool inputBlocked(int controlId) const;
    virtual void fitHostWindow() = 0;
    // Paints the visible objects that meet rect; rect is in widget coordinates.
    virtual void paint(QPainter &painter, const QRect &rect);
    // Asks for rect (skin coordinates) to be painted again.
    virtual void invalidate(const QRect &rect) = 0;
    // Moves the pixels the host shows in a rectangle (widget coordinates) sideways by dx widget
    // pixels and has the area uncovered painted again. False when there is nothing to move (no
    // host): the caller then has the whole area painted.
    virtual bool scrollWidgetArea(const QRect &rect, int dx);
    // While on, the repaints asked for at the current event loop level are collected; turned
    // off, they are asked of the host at once. The host holds them while it handles a user's
    // input, so that the frame the input sends does not wait for the repaint's post.
    virtual void holdRepaints(bool on);
    virtual void tick();
    // True while any object has timed work, so the host needs to go on ticking.
    bool animating() const;
    // The host's way of starting its ticks again, called when an object starts timed work; the
    // host stops ticking once animating() is false.
    void setAnimationRequest(std::function<void()> request) { m_animationRequest = std::move(request); }
    void requestAnimation();
    void clear() override;
    virtual tcGuiObject *addObject(std::unique_ptr<tcGuiObject> object);
    virtual void messageV(const char *format, va_list args) = 0;
    virtual const tcSkinFont *findFont(const char *name) const;

    void message(const char *format, ...) __attribute__((format(printf, 2, 3)));

    // Decoded pictures of this bench's images, shared by file and kept within a budget.
    tcPictureStore &pictures() { return m_pictures; }

    // Registry, in creation order; lookups compare the full name exactly.
    tcGuiObject *findObject(const tcString &name) const;
    tcGuiObject *findObject(std::string_view name) const;
    tcGuiObject *findObjectOfKind(const tcString &name, tcGuiKind kind) const;
    const std::vector<std::unique_ptr<tcGuiObject>> &objects() const { return m_objects; }

    // Containers: the stack of open ones and the list of closed ones.
    void openContainer(const tcString &fullName);
    void closeContainer();
    // Records a registered object's full name in the innermost open container.
    void addContainerMember(const tcString &name);
    int openContainerCount() const { return int(m_openContainers.size()); }
    // The name prefix of the innermost open container ("A::B::"), empty outside containers.
    tcString containerPrefix() const;
    const tcSkinContainer *findContainer(const tcString &name) const;
    const std::vector<tcSkinContainer> &containers() const { return m_containers; }

    tcSkinTabList *findTabList(const tcString &name);
    tcSkinTabList *addTabList(const tcString &name);
    const std::vector<std::unique_ptr<tcSkinTabList>> &tabLists() const { return m_tabLists; }

    // The navigation list "Active": no skin element fills it.
    std::vector<tcString> &navigationList() { return m_navigation; }
    int navigationIndex() const { return m_navigationIndex; }
    // Makes the named object the current one of the navigation list (a navigation control that
    // was clicked); nothing when the list does not hold the name.
    void selectNavigation(const tcString &name);

    // Scaling between widget and skin coordinates. Factors that are not positive numbers are
    // taken as 1.0.
    void setScale(double x, double y);
    bool isScaled() const { return m_scaled; }
    double scaleFactorX() const { return m_scaleX; }
    double scaleFactorY() const { return m_scaleY; }
    int scaleX(int n) const;
    int scaleY(int n) const;
    int toSkinX(int x) const;
    int toSkinY(int y) const;
    // Skin rectangle covering a widget rectangle, and the reverse; both cover partial pixels.
    QRect toSkinRect(const QRect &rect) const;
    QRect toWidgetRect(const QRect &rect) const;

    // Mouse routing; all coordinates are widget coordinates.
    int routePressLeft(int x, int y);
    int routePressRight(int x, int y);
    bool routeReleaseLeft(int x, int y);
    bool routeReleaseRight(int x, int y);
    bool routeMove(int x, int y, int modifiers);
    bool routeWheel(int x, int y, int steps, int modifiers);
    bool routeDoubleClick(int x, int y);
    // Keyboard steps go to the first visible object under the point that takes them.
    bool routeKeyStep(int x, int y, int steps, int modifiers);
    tcGuiObject *leftCapture() const { return m_leftCapture; }
    tcGuiObject *rightCapture() const { return m_rightCapture; }

    // Test and viewer aid: shows every object that is neither drawn as another object's
    // decoration nor named by other objects as an image. Control groups normally decide this.
    void showAllObjects();

    // Keyboard focus: at most one object of the bench has it. A change marks the new object and
    // unmarks the old one (objects with a focus mark of their own draw it), repaints both rings
    // and tells the observer.
    tcGuiObject *focusedObject() const { return m_focused; }
    void setFocusedObject(tcGuiObject *object);
    // Moves the focus to the next (1) or previous (-1) object of the focus chain, wrapping round;
    // from no focus to the first or the last. The new focus, or none when the chain is empty.
    tcGuiObject *moveFocus(int direction);
    // Whether the keyboard stops on the object: visible, not a decoration, and a tab stop for its
    // binder (or, without one, for its kind). Of a radio group only the chosen item is a stop.
    bool isTabStop(const tcGuiObject &object) const;
    // The keyboard focus order: the objects the skin's order list "TAB_ORDER" names, then those
    // with a "taborder" in its order, then the others in reading order.
    std::vector<tcGuiObject *> focusChain() const;
    // Objects in reading order: panels (the largest frame that holds an object) from the top
    // left, row by row, then the objects inside each panel the same way.
    std::vector<tcGuiObject *> readingOrder(std::vector<tcGuiObject *> objects) const;
    tcFocusStyle &focusStyle() { return m_focusStyle; }
    const tcFocusStyle &focusStyle() const { return m_focusStyle; }
    // Where the focus ring of an object lies, in skin coordinates, pen included.
    QRect focusRingRect(const tcGuiObject &object) const;
    // Draws the focus ring of the focused object when it has no focus mark of its own. The painter
    // works in skin coordinates; the ring is drawn as lines, so it is sharp at any scale.
    void paintFocusRing(QPainter &painter, const QRect &area) const;

    void setObserver(tcBenchObserver *observer) { m_observer = observer; }
    tcBenchObserver *observer() const { return m_observer; }
    void objectChanged(tcGuiObject &object, tcObjectChange what);

    // The object that keyboard steps reach at a point (widget coordinates) when nothing has the
    // focus: the first visible one under the point that takes them.
    tcGuiObject *keyStepTarget(int x, int y) const;

private:
    void stepNavigation(int direction);
    tcGuiObject *chainMember(tcGuiObject *object) const;

    std::vector<std::unique_ptr<tcGuiObject>> m_objects;
    std::unordered_map<std::string, tcGuiObject *, tcNameHash, std::equal_to<>> m_index;
    std::vector<tcSkinContainer> m_openContainers;
    std::vector<tcSkinContainer> m_containers;
    std::unordered_map<std::string, size_t, tcNameHash, std::equal_to<>> m_containerIndex;
    std::vector<std::unique_ptr<tcSkinTabList>> m_tabLists;
    std::unordered_map<std::string, tcSkinTabList *, tcNameHash, std::equal_to<>> m_tabListIndex;
    std::vector<tcString> m_navigation;
    int m_navigationIndex = -1;
    bool m_scaled = false;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    tcGuiObject *m_leftCapture = nullptr;
    tcGuiObject *m_rightCapture = nullptr;
    tcPictureStore m_pictures;
    std::function<void()> m_animationRequest;
    tcGuiObject *m_focused = nullptr;
    tcFocusStyle m_focusStyle;
    tcBenchObserver *m_observer = nullptr;
};
