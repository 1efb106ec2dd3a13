// The 91 Python methods of AbstractItemView: Qt's protected members (through the accessors
// of sipAbstractItemView) and the view's own members.
#include "abstractitemviewmethods.h"

#include "methodwrappers.h"

#include <string_view>

using namespace wrap;

namespace {

// The methods in byte order of their names. Rows:
//   VIRTUAL(name, format, accessor, argument kinds...): a protected virtual with a Qt
//     implementation; the accessor takes selfWasArgument.
//   PURE(name, format, accessor, kinds...): a protected pure virtual.
//   PLAIN(name, format, member, kinds...): a protected member with one implementation, or
//     one of the view's own members.
//   KEYWORDS(name, format, via, member, keyword list, kinds...): takes keywords as well.
//   SPECIAL(name, flags): written out by hand below.
// NonNull marks an event or painter that Qt's implementation dereferences: None is refused.
#define TORVANE_VIEW_METHODS(VIRTUAL, PURE, PLAIN, KEYWORDS, SPECIAL)                                                 \
    VIRTUAL(actionEvent, "BJ8", protectedActionEvent, Ptr<QActionEvent>)                                              \
    VIRTUAL(changeEvent, "BJ9", protectedChangeEvent, NonNull<QEvent>)                                                \
    VIRTUAL(childEvent, "BJ8", protectedChildEvent, Ptr<QChildEvent>)                                                 \
    VIRTUAL(closeEditor, "BJ8E", protectedCloseEditor, Ptr<QWidget>, Enum<QAbstractItemDelegate::EndEditHint>)        \
    VIRTUAL(closeEvent, "BJ9", protectedCloseEvent, NonNull<QCloseEvent>)                                             \
    VIRTUAL(commitData, "BJ8", protectedCommitData, Ptr<QWidget>)                                                     \
    VIRTUAL(connectNotify, "BJ9", protectedConnectNotify, Ref<QMetaMethod>)                                           \
    VIRTUAL(contextMenuEvent, "BJ9", protectedContextMenuEvent, NonNull<QContextMenuEvent>)                           \
    KEYWORDS(create, "B|J1bb", Plain, protectedCreate, createKeywords, Opt<Conv<WId>>, Bool<true>, Bool<true>)        \
    VIRTUAL(currentChanged, "BJ9J9", protectedCurrentChanged, Ref<QModelIndex>, Ref<QModelIndex>)                     \
    VIRTUAL(customEvent, "BJ8", protectedCustomEvent, Ptr<QEvent>)                                                    \
    KEYWORDS(dataChanged, "BJ9J9|J1", Virtual, protectedDataChanged, dataChangedKeywords, Ref<QModelIndex>,           \
             Ref<QModelIndex>, Opt<Conv<QVector<int>>>)                                                               \
    KEYWORDS(destroy, "B|bb", Plain, protectedDestroy, destroyKeywords, Opt<Bool<true>>, Bool<true>)                  \
    PLAIN(dirtyRegionOffset, "B", protectedDirtyRegionOffset)                                                         \
    VIRTUAL(disconnectNotify, "BJ9", protectedDisconnectNotify, Ref<QMetaMethod>)                                     \
    VIRTUAL(dragEnterEvent, "BJ9", protectedDragEnterEvent, NonNull<QDragEnterEvent>)                                 \
    VIRTUAL(dragLeaveEvent, "BJ8", protectedDragLeaveEvent, Ptr<QDragLeaveEvent>)                                     \
    VIRTUAL(dragMoveEvent, "BJ9", protectedDragMoveEvent, NonNull<QDragMoveEvent>)                                    \
    PLAIN(drawFrame, "BJ9", protectedDrawFrame, NonNull<QPainter>)                                                    \
    VIRTUAL(dropEvent, "BJ9", protectedDropEvent, NonNull<QDropEvent>)                                                \
    PLAIN(dropIndicatorPosition, "B", protectedDropIndicatorPosition)                                                 \
    SPECIAL(edit, METH_VARARGS)                                                                                       \
    VIRTUAL(editorDestroyed, "BJ8", protectedEditorDestroyed, Ptr<QObject>)                                           \
    VIRTUAL(enterEvent, "BJ8", protectedEnterEvent, Ptr<QEvent>)                                                      \
    VIRTUAL(event, "BJ9", protectedEvent, NonNull<QEvent>)                                                            \
    VIRTUAL(eventFilter, "BJ8J9", protectedEventFilter, Ptr<QObject>, NonNull<QEvent>)                                \
    PLAIN(executeDelayedItemsLayout, "B", protectedExecuteDelayedItemsLayout)                                         \
    VIRTUAL(focusInEvent, "BJ9", protectedFocusInEvent, NonNull<QFocusEvent>)                                         \
    PLAIN(focusNextChild, "B", protectedFocusNextChild)                                                               \
    VIRTUAL(focusNextPrevChild, "Bb", protectedFocusNextPrevChild, Bool<>)                                            \
    VIRTUAL(focusOutEvent, "BJ8", protectedFocusOutEvent, Ptr<QFocusEvent>)                                           \
    PLAIN(focusPreviousChild, "B", protectedFocusPreviousChild)                                                       \
    VIRTUAL(hideEvent, "BJ8", protectedHideEvent, Ptr<QHideEvent>)                                                    \
    PURE(horizontalOffset, "B", protectedHorizontalOffset)                                                            \
    VIRTUAL(horizontalScrollbarAction, "Bi", protectedHorizontalScrollbarAction, Int)                                 \
    VIRTUAL(horizontalScrollbarValueChanged, "Bi", protectedHorizontalScrollbarValueChanged, Int)                     \
    VIRTUAL(initPainter, "BJ9", protectedInitPainter, ActivePainter)                                                  \
    PLAIN(initStyleOption, "BJ8", protectedInitStyleOption, Ptr<QStyleOptionFrame>)                                   \
    VIRTUAL(inputMethodEvent, "BJ9", protectedInputMethodEvent, NonNull<QInputMethodEvent>)                           \
    PURE(isIndexHidden, "BJ9", protectedIsIndexHidden, Ref<QModelIndex>)                                              \
    PLAIN(isSignalConnected, "BJ9", protectedIsSignalConnected, Ref<QMetaMethod>)                                     \
    VIRTUAL(keyPressEvent, "BJ9", protectedKeyPressEvent, NonNull<QKeyEvent>)                                         \
    VIRTUAL(keyReleaseEvent, "BJ9", protectedKeyReleaseEvent, NonNull<QKeyEvent>)                                     \
    VIRTUAL(leaveEvent, "BJ8", protectedLeaveEvent, Ptr<QEvent>)                                                      \
    VIRTUAL(metric, "BE", protectedMetric, Enum<QPaintDevice::PaintDeviceMetric>)                                     \
    VIRTUAL(mouseDoubleClickEvent, "BJ9", protectedMouseDoubleClickEvent, NonNull<QMouseEvent>)                       \
    VIRTUAL(mouseMoveEvent, "BJ9", protectedMouseMoveEvent, NonNull<QMouseEvent>)                                     \
    VIRTUAL(mousePressEvent, "BJ9", protectedMousePressEvent, NonNull<QMouseEvent>)                                   \
    VIRTUAL(mouseReleaseEvent, "BJ9", protectedMouseReleaseEvent, NonNull<QMouseEvent>)                               \
    PURE(moveCursor, "BEJ1", protectedMoveCursor, Enum<AbstractItemView::CursorAction>,                               \
         Conv<Qt::KeyboardModifiers>)                                                                                 \
    VIRTUAL(moveEvent, "BJ8", protectedMoveEvent, Ptr<QMoveEvent>)                                                    \
    SPECIAL(nativeEvent, METH_VARARGS)                                                                                \
    VIRTUAL(paintEvent, "BJ8", protectedPaintEvent, Ptr<QPaintEvent>)                                                 \
    SPECIAL(receivers, METH_VARARGS)                                                                                  \
    VIRTUAL(resizeEvent, "BJ8", protectedResizeEvent, Ptr<QResizeEvent>)                                              \
    VIRTUAL(rowsAboutToBeRemoved, "BJ9ii", protectedRowsAboutToBeRemoved, Ref<QModelIndex>, Int, Int)                 \
    VIRTUAL(rowsInserted, "BJ9ii", protectedRowsInserted, Ref<QModelIndex>, Int, Int)                                 \
    PLAIN(scheduleDelayedItemsLayout, "B", protectedScheduleDelayedItemsLayout)                                       \
    VIRTUAL(scrollContentsBy, "Bii", protectedScrollContentsBy, Int, Int)                                             \
    PLAIN(scrollDirtyRegion, "Bii", protectedScrollDirtyRegion, Int, Int)                                             \
    VIRTUAL(selectedIndexes, "B", protectedSelectedIndexes)                                                           \
    VIRTUAL(selectionChanged, "BJ9J9", protectedSelectionChanged, Ref<QItemSelection>, Ref<QItemSelection>)           \
    KEYWORDS(selectionCommand, "BJ9|J8", Virtual, protectedSelectionCommand, selectionCommandKeywords,                \
             Ref<QModelIndex>, Opt<Ptr<QEvent>>)                                                                      \
    SPECIAL(sender, METH_VARARGS)                                                                                     \
    PLAIN(senderSignalIndex, "B", protectedSenderSignalIndex)                                                         \
    PLAIN(setDirtyRegion, "BJ9", protectedSetDirtyRegion, Ref<QRegion>)                                               \
    PLAIN(setDropIndicator, "BJ9", setDropIndicator, Ref<QModelIndex>)                                                \
    PURE(setSelection, "BJ9J1", protectedSetSelection, Ref<QRect>, Conv<QItemSelectionModel::SelectionFlags>)         \
    PLAIN(setState, "BE", protectedSetState, Enum<AbstractItemView::State>)                                           \
    SPECIAL(setViewportMargins, METH_VARARGS)                                                                         \
    VIRTUAL(sharedPainter, "B", protectedSharedPainter)                                                               \
    VIRTUAL(showEvent, "BJ8", protectedShowEvent, Ptr<QShowEvent>)                                                    \
    PLAIN(startAutoScroll, "BJ9", startAutoScroll, Ref<QPoint>)                                                       \
    VIRTUAL(startDrag, "BJ1", protectedStartDrag, Conv<Qt::DropActions>)                                              \
    PLAIN(state, "B", protectedState)                                                                                 \
    PLAIN(stopAutoScroll, "B", stopAutoScroll)                                                                        \
    VIRTUAL(tabletEvent, "BJ9", protectedTabletEvent, NonNull<QTabletEvent>)                                          \
    VIRTUAL(timerEvent, "BJ9", protectedTimerEvent, NonNull<QTimerEvent>)                                             \
    VIRTUAL(updateEditorData, "B", protectedUpdateEditorData)                                                         \
    VIRTUAL(updateEditorGeometries, "B", protectedUpdateEditorGeometries)                                             \
    VIRTUAL(updateGeometries, "B", protectedUpdateGeometries)                                                         \
    PLAIN(updateMicroFocus, "B", protectedUpdateMicroFocus)                                                           \
    PURE(verticalOffset, "B", protectedVerticalOffset)                                                                \
    VIRTUAL(verticalScrollbarAction, "Bi", protectedVerticalScrollbarAction, Int)                                     \
    VIRTUAL(verticalScrollbarValueChanged, "Bi", protectedVerticalScrollbarValueChanged, Int)                         \
    VIRTUAL(viewOptions, "B", protectedViewOptions)                                                                   \
    VIRTUAL(viewportEvent, "BJ9", protectedViewportEvent, NonNull<QEvent>)                                            \
    PLAIN(viewportMargins, "B", protectedViewportMargins)                                                             \
    VIRTUAL(viewportSizeHint, "B", protectedViewportSizeHint)                                                         \
    PURE(visualRegionForSelection, "BJ9", protectedVisualRegionForSelection, Ref<QItemSelection>)                     \
    VIRTUAL(wheelEvent, "BJ9", protectedWheelEvent, NonNull<QWheelEvent>)

// Keywords name the arguments after the view; none keeps an argument positional.
const char *createKeywords[] = {"window", "initializeWindow", "destroyOldWindow"};
// One entry per argument kind, in order: dataChanged's two indexes stay positional and only the
// optional roles vector can be named, as in dataChanged(a, b, roles=[0]).
const char *dataChangedKeywords[] = {nullptr, nullptr, "roles"};
// Both of destroy's optional booleans may be passed by name.
const char *destroyKeywords[] = {"destroyWindow", "destroySubWindows"};
// selectionCommand keeps the index positional and lets the optional event be named; its J8 format
// also lets that event be None.
const char *selectionCommandKeywords[] = {nullptr, "event"};

// Shared body of every table-generated method. The static_assert compares the format written in
// the row with the one derived from the kinds, so a row whose string and kinds disagree fails to
// compile; for example, Ref<QModelIndex>, Int, Int must be written BJ9ii. The generic lambda
// receives the view and the converted values and calls the named member. decltype(auto) keeps
// whatever the member returns, whether a reference or a value.
#define TORVANE_METHOD_BODY(name, fmt, via, member, keywords, kwds, ...)                                              \
    {                                                                                                                 \
        static_assert(sameFormat(Signature<__VA_ARGS__>::format, fmt), "format of " #name);                           \
        return Wrapper<__VA_ARGS__>::run<Via::via>(self, args, kwds, keywords, #name,                                 \
                                                   [](auto *view, auto &&...values) -> decltype(auto) {               \
                                                       return view->member(                                           \
                                                           std::forward<decltype(values)>(values)...);                \
                                                   });                                                                \
    }

// VIRTUAL, PURE and PLAIN rows differ only in the Via tag handed to Wrapper::run; none of them
// takes keywords, so kwds and keywords are null.
#define TORVANE_DEFINE_VIRTUAL(name, fmt, member, ...)                                                                \
    PyObject *method_##name(PyObject *self, PyObject *args)                                                           \
        TORVANE_METHOD_BODY(name, fmt, Virtual, member, nullptr, nullptr, __VA_ARGS__)
#define TORVANE_DEFINE_PURE(name, fmt, member, ...)                                                                   \
    PyObject *method_##name(PyObject *self, PyObject *args)                                                           \
        TORVANE_METHOD_BODY(name, fmt, Pure, member, nullptr, nullptr, __VA_ARGS__)
#define TORVANE_DEFINE_PLAIN(name, fmt, member, ...)                                                                  \
    PyObject *method_##name(PyObject *self, PyObject *args)                                                           \
        TORVANE_METHOD_BODY(name, fmt, Plain, member, nullptr, nullptr, __VA_ARGS__)
// Keyword rows state their Via tag explicitly (dataChanged goes through Virtual, create through
// Plain), and their functions take the kwds dictionary as a third parameter.
#define TORVANE_DEFINE_KEYWORDS(name, fmt, via, member, keywords, ...)                                                \
    PyObject *method_##name(PyObject *self, PyObject *args, PyObject *kwds)                                           \
        TORVANE_METHOD_BODY(name, fmt, via, member, keywords, kwds, __VA_ARGS__)
// SPECIAL rows get only a prototype from the list; the hand-written definitions follow.
#define TORVANE_DECLARE_SPECIAL(name, flags) PyObject *method_##name(PyObject *self, PyObject *args);

// Expands the list into one method_<name> function per row, from method_actionEvent to
// method_wheelEvent, all inside this unnamed namespace.
TORVANE_VIEW_METHODS(TORVANE_DEFINE_VIRTUAL, TORVANE_DEFINE_PURE, TORVANE_DEFINE_PLAIN, TORVANE_DEFINE_KEYWORDS,
                     TORVANE_DECLARE_SPECIAL)

// edit: the public slot with one index, else the protected virtual with trigger and event.
PyObject *method_edit(PyObject *self, PyObject *args)
{
    // Shared by both overload attempts, so that when neither matches, sipNoMethod can report why
    // each one failed.
    PyObject *parseErr = nullptr;
    // Taken before any parsing and handed to the protected accessor, as the table-generated
    // virtual methods do.
    const bool wasArgument = selfWasArgument(self);
    AbstractItemView *view;
    Signature<Ref<QModelIndex>> slot;
    // A single index argument selects the public slot; anything else falls through to the
    // three-argument form.
    if (slot.parse(&parseErr, args, nullptr, nullptr, self, &view)) {
        // The qualified call runs QAbstractItemView's own edit without virtual dispatch; the
        // lambda passes the parsed index through by reference.
        view->QAbstractItemView::edit(slot.call([](const QModelIndex &index) -> const QModelIndex & { return index; }));
        Py_RETURN_NONE;
    }
    // The protected form takes an index, a trigger and an event that may be None, and returns
    // whether editing started.
    Signature<Ref<QModelIndex>, Enum<QAbstractItemView::EditTrigger>, Ptr<QEvent>> full;
    static_assert(sameFormat(decltype(full)::format, "BJ9EJ8"));
    if (full.parse(&parseErr, args, nullptr, nullptr, self, &view)) {
        const bool edited = full.call([&](auto &&...values) {
            return static_cast<sipAbstractItemView *>(view)->protectedEdit(wasArgument, values...);
        });
        return PyBool_FromLong(edited);
    }
    // Raises a TypeError built from the parse errors of both forms; the null return propagates it.
    sipNoMethod(parseErr, "AbstractItemView", "edit", nullptr);
    return nullptr;
}

// nativeEvent: (handled, result) of the platform message.
PyObject *method_nativeEvent(PyObject *self, PyObject *args)
{
    PyObject *parseErr = nullptr;
    const bool wasArgument = selfWasArgument(self);
    AbstractItemView *view;
    // Only eventType and message come from Python; Qt's long out-parameter is supplied locally, so
    // Python calls nativeEvent with two arguments.
    Signature<Conv<QByteArray>, VoidPtr> signature;
    static_assert(sameFormat(decltype(signature)::format, "BJ1v"));
    if (signature.parse(&parseErr, args, nullptr, nullptr, self, &view)) {
        long result = 0;  // an implementation may store nothing: Python never sees garbage
        const bool handled = signature.call([&](const QByteArray &type, void *message) {
            return static_cast<sipAbstractItemView *>(view)->protectedNativeEvent(wasArgument, type, message,
                                                                                   &result);
        });
        signature.release();
        // handled is passed as an int because b reads an int from the variadic arguments; an
        // unhandled message that stores nothing gives (False, 0).
        return sipBuildResult(nullptr, "(bl)", int(handled), result);
    }
    sipNoMethod(parseErr, "AbstractItemView", "nativeEvent", nullptr);
    return nullptr;
}

// setViewportMargins: four integers, else a QMargins.
PyObject *method_setViewportMargins(PyObject *self, PyObject *args)
{
    // Collects the errors of both attempts for the final sipNoMethod.
    PyObject *parseErr = nullptr;
    AbstractItemView *view;
    Signature<Int, Int, Int, Int> sides;
    // Tried first, so four ints such as (1, 2, 3, 4) take this path; a single QMargins fails here
    // and matches the second form.
    if (sides.parse(&parseErr, args, nullptr, nullptr, self, &view)) {
        sides.call([&](int left, int top, int right, int bottom) {
            static_cast<sipAbstractItemView *>(view)->protectedSetViewportMargins(left, top, right, bottom);
        });
        Py_RETURN_NONE;
    }
    Signature<Ref<QMargins>> margins;
    if (margins.parse(&parseErr, args, nullptr, nullptr, self, &view)) {
        margins.call([&](const QMargins &m) { static_cast<sipAbstractItemView *>(view)->protectedSetViewportMargins(m); });
        Py_RETURN_NONE;
    }
    sipNoMethod(parseErr, "AbstractItemView", "setViewportMargins", nullptr);
    return nullptr;
}

// The Qt binding's own answers for sender() and receivers(), looked up on first need.
using SenderFunc = QObject *(*)();
using SignalSignatureFunc = sipErrorState (*)(PyObject *, const QObject *, QByteArray &);
// Cached after the first successful lookup; a failed lookup leaves the pointer null, so the lookup
// is tried again on the next call.
SenderFunc qobjectSenderFunction = nullptr;
// The same caching applies to the signal converter that receivers uses.
SignalSignatureFunc signalSignatureFunction = nullptr;

PyObject *method_sender(PyObject *self, PyObject *args)
{
    PyObject *parseErr = nullptr;
    AbstractItemView *view;
    Signature<> signature;
    // sender takes no arguments besides self.
    if (!signature.parse(&parseErr, args, nullptr, nullptr, self, &view)) {
        sipNoMethod(parseErr, "AbstractItemView", "sender", nullptr);
        return nullptr;
    }
    QObject *sender;
    // The interpreter lock is released around the Qt call and taken back before any Python object
    // is touched.
    Py_BEGIN_ALLOW_THREADS
    sender = static_cast<sipAbstractItemView *>(view)->protectedSender();
    Py_END_ALLOW_THREADS
    // A Python slot called through the Qt binding's proxy sees the proxy as Qt's sender;
    // the binding knows the real one.
    if (!sender) {
        // Consulted only when Qt reports no sender; if the symbol is absent, the sender stays
        // null.
        if (!qobjectSenderFunction)
            qobjectSenderFunction = reinterpret_cast<SenderFunc>(sipImportSymbol("qtcore_qobject_sender"));
        if (qobjectSenderFunction)
            sender = qobjectSenderFunction();
    }
    // A null sender converts to None; otherwise the QObject is wrapped without transferring
    // ownership.
    return sipConvertFromType(sender, sipCoreType(QObject), nullptr);
}

PyObject *method_receivers(PyObject *self, PyObject *args)
{
    PyObject *parseErr = nullptr;
    AbstractItemView *view;
    // Any object is accepted here; the binding's converter below decides whether it is a signal.
    Signature<Object> signature;
    if (!signature.parse(&parseErr, args, nullptr, nullptr, self, &view)) {
        sipNoMethod(parseErr, "AbstractItemView", "receivers", nullptr);
        return nullptr;
    }
    // The argument as passed, unconverted, for example a bound signal such as view.clicked.
    PyObject *signal = std::get<0>(signature.kinds).value();
    if (!signalSignatureFunction)
        signalSignatureFunction =
            reinterpret_cast<SignalSignatureFunc>(sipImportSymbol("pyqt5_get_signal_signature"));
    // Without the converter there is no signature to count, so a missing symbol raises
    // RuntimeError instead of returning a number.
    if (!signalSignatureFunction) {
        PyErr_SetString(PyExc_RuntimeError, "the Qt binding does not export pyqt5_get_signal_signature");
        return nullptr;
    }
    QByteArray signature_;
    // Fills signature_ for this view from the signal object; the returned state selects one of the
    // outcomes below.
    sipErrorState state = signalSignatureFunction(signal, view, signature_);
    int count = 0;
    // Only a resolved signature is counted; a sipErrorContinue result is replaced by the state
    // that sipBadCallableArg reports for argument 0.
    if (state == sipErrorNone)
        count = static_cast<sipAbstractItemView *>(view)->protectedReceivers(signature_.constData());
    else if (state == sipErrorContinue)
        state = sipBadCallableArg(0, signal);
    // A failure state means an exception is already set, and it is returned as it stands.
    if (state == sipErrorFail)
        return nullptr;
    // A signal with two connected slots, for example, returns 2.
    if (state == sipErrorNone)
        return PyLong_FromLong(count);
    // Any remaining state is added to parseErr so that sipNoMethod raises the usual TypeError.
    sipAddException(state, &parseErr);
    sipNoMethod(parseErr, "AbstractItemView", "receivers", nullptr);
    return nullptr;
}

// VIRTUAL, PURE and PLAIN rows already have the PyCFunction signature, so the cast changes nothing
// and the flags are METH_VARARGS.
#define TORVANE_ENTRY(name, ...) {#name, reinterpret_cast<PyCFunction>(method_##name), METH_VARARGS, nullptr},
// Python calls a METH_KEYWORDS method with the keywords too; the cast goes through the generic
// function type, the one that states a deliberate change of signature.
#define TORVANE_KEYWORDS_ENTRY(name, ...)                                                                             \
    {#name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(method_##name)), METH_VARARGS | METH_KEYWORDS, \
     nullptr},
// Special rows carry their own flags; every special row listed uses METH_VARARGS with the (self,
// args) signature.
#define TORVANE_SPECIAL_ENTRY(name, flags) {#name, reinterpret_cast<PyCFunction>(method_##name), flags, nullptr},

}  // namespace

// Built from the same list in the same order, so entry i corresponds to row i; the array bound
// comes from the header's count, which the check below ties to the list.
PyMethodDef abstractItemViewMethods[abstractItemViewMethodCount] = {
    TORVANE_VIEW_METHODS(TORVANE_ENTRY, TORVANE_ENTRY, TORVANE_ENTRY, TORVANE_KEYWORDS_ENTRY, TORVANE_SPECIAL_ENTRY)};

// Checked at compile time: the list must hold exactly abstractItemViewMethodCount names, each
// strictly greater than the one before, which also rules out duplicates.
static_assert(
    [] {
        constexpr const char *names[] = {
#define TORVANE_NAME(name, ...) #name,
            TORVANE_VIEW_METHODS(TORVANE_NAME, TORVANE_NAME, TORVANE_NAME, TORVANE_NAME, TORVANE_NAME)
#undef TORVANE_NAME
        };
        if (sizeof(names) / sizeof(names[0]) != abstractItemViewMethodCount)
            return false;
        // Neighbours are compared as byte strings, so uppercase sorts before lowercase:
        // viewOptions precedes viewportEvent because O is below p, and sender precedes
        // senderSignalIndex as its prefix.
        for (std::size_t i = 1; i < sizeof(names) / sizeof(names[0]); ++i)
            if (std::string_view(names[i - 1]) >= std::string_view(names[i]))
                return false;
        return true;
    }(),
    "the method table holds 91 names in byte order");
