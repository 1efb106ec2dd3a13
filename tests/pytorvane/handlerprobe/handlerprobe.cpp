// handlerprobe: a test-only module that calls each override handler the way a derived class's
// reimplementation does (lock taken, new method reference, PyQt5's error handler), so the
// tests can drive every handler with PyQt5 objects, whether or not a view or item reaches it.
//
// handlerprobe.<handler>(obj, "method", *arguments) converts the arguments to the handler's
// native parameter types, calls the handler with obj's bound method and returns the native
// result converted back to Python (None for a procedure). The nativeEvent handler takes the
// initial value of Qt's out-parameter last and returns (result, out-parameter).
#include "overridehandlers.h"
#include "runtimetypes.h"

#include <tuple>
#include <type_traits>
#include <utility>

// Builds a Python extension that registers with sip as a client of PyQt5.QtCore, QtGui and
// QtWidgets, so the type and error-handler tables below are resolved against PyQt5 at import.
// PyInit_handlerprobe first stores sip's C API in bindingApi, then creates the module, and then
// exports and initialises the sip module definition; the probes can run only after that. Each
// table entry instantiates Probe for one handler. Its call converts the Python arguments through
// Arg wrappers, invokes the handler, and converts the result with toPython or, for nativeEvent, as
// a pair.
const sipAPIDef *bindingApi = nullptr;

// Each (id, name) entry of a type list becomes a {name} row, and the trailing {nullptr} row ends
// each table.
#define PROBE_TYPE_NAME(id, name) {name},
sipImportedTypeDef qtCoreTypes[] = {TORVANE_QTCORE_TYPES(PROBE_TYPE_NAME){nullptr}};
sipImportedTypeDef qtGuiTypes[] = {TORVANE_QTGUI_TYPES(PROBE_TYPE_NAME){nullptr}};
sipImportedTypeDef qtWidgetsTypes[] = {TORVANE_QTWIDGETS_TYPES(PROBE_TYPE_NAME){nullptr}};
#undef PROBE_TYPE_NAME
// One imported virtual error handler, looked up by name in PyQt5.QtCore; pyqt5Handler reads its
// handler field once the module has been initialised.
sipImportedVirtErrorHandlerDef qtCoreVirtErrorHandlers[] = {{"PyQt5"}, {nullptr}};

namespace {

// Ties each type table to the PyQt5 module that exports it; only QtCore contributes an error
// handler, and the all-null row ends the list.
sipImportedModuleDef importedModules[] = {
    {"PyQt5.QtCore", qtCoreTypes, qtCoreVirtErrorHandlers, nullptr},
    {"PyQt5.QtGui", qtGuiTypes, nullptr, nullptr},
    {"PyQt5.QtWidgets", qtWidgetsTypes, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const char probeStrings[] = "handlerprobe";

// Value-initialised, then filled: most of sip's fields stay null.
constinit sipExportedModuleDef probeModuleDef = [] {
    sipExportedModuleDef def{};
    // Matches the minor version 7 passed with major 12 to api_export_module in
    // PyInit_handlerprobe.
    def.em_api_minor = 7;
    // em_name is an offset into em_strings, so 0 names the module handlerprobe.
    def.em_name = 0;
    def.em_strings = probeStrings;
    def.em_imports = importedModules;
    return def;
}();

// One native argument, converted from Python for the duration of a call.
template <typename P>
struct Arg;

// Classes by value or reference, flags: the converted instance, released afterwards.
template <typename T, int Flags>
struct Converted
{
    // Stays null when load fails or is never reached, so the destructor then releases nothing.
    T *ptr = nullptr;
    // sip's record of whether the conversion created a temporary; sipReleaseType uses it to decide
    // what to free.
    int state = 0;
    bool load(PyObject *obj)
    {
        int err = 0;
        // With SIP_NOT_NONE a None argument sets err; with flags 0, as for pointers, None gives a
        // null ptr and no error.
        ptr = static_cast<T *>(sipConvertToType(obj, runtimeType<T>(), nullptr, Flags, &state, &err));
        return !err;
    }
    ~Converted()
    {
        if (ptr)
            sipReleaseType(ptr, runtimeType<T>(), state);
    }
};

// Dereferencing is sound here because SIP_NOT_NONE leaves ptr non-null whenever load succeeded.
template <typename T>
struct Arg<const T &> : Converted<T, SIP_NOT_NONE>
{
    const T &get() { return *this->ptr; }
};

template <typename T>
struct Arg<T &> : Converted<T, SIP_NOT_NONE>
{
    T &get() { return *this->ptr; }
};

// Pointer parameters accept None, which reaches the handler as nullptr; constness is dropped for
// the conversion and restored by get.
template <typename T>
struct Arg<T *> : Converted<std::remove_const_t<T>, 0>
{
    T *get() { return this->ptr; }
};

// QFlags are converted as a sip type and passed to the handler by value, copied from the converted
// instance.
template <typename E>
struct Arg<QFlags<E>> : Converted<QFlags<E>, SIP_NOT_NONE>
{
    QFlags<E> get() { return *this->ptr; }
};

// Enums, int and bool from Python ints.
template <typename T>
    requires std::is_enum_v<T> || std::is_same_v<T, int> || std::is_same_v<T, bool>
struct Arg<T>
{
    // Read as long and narrowed in get; for example 2 becomes true for bool and the enumerator
    // with value 2 for an enum.
    long value = 0;
    bool load(PyObject *obj)
    {
        value = PyLong_AsLong(obj);
        // PyLong_AsLong returns -1 on failure, which is also a valid value, so only the error
        // indicator shows failure.
        return !PyErr_Occurred();
    }
    T get() { return static_cast<T>(value); }
};

template <>
struct Arg<void *>
{
    void *value = nullptr;
    bool load(PyObject *obj)
    {
        // Takes a Python int holding an address; 0 gives nullptr.
        value = PyLong_AsVoidPtr(obj);
        return !PyErr_Occurred();
    }
    void *get() { return value; }
};

// Qt's out-parameter of nativeEvent, with its initial value.
template <>
struct Arg<long *>
{
    long value = 0;
    bool load(PyObject *obj)
    {
        value = PyLong_AsLong(obj);
        return !PyErr_Occurred();
    }
    // The handler writes through this pointer, and Probe::call reads value back after the call.
    long *get() { return &value; }
};

template <typename R>
PyObject *toPython(R &&value)
{
    using T = std::remove_cvref_t<R>;
    // Bools and ints become Python objects directly, and a pointer is wrapped without transferring
    // ownership. Any other value is copied to the heap and handed to Python as a new instance that
    // Python owns.
    if constexpr (std::is_same_v<T, bool>)
        return PyBool_FromLong(value);
    else if constexpr (std::is_same_v<T, int>)
        return PyLong_FromLong(value);
    else if constexpr (std::is_pointer_v<T>)
        return sipConvertFromType(value, runtimeType<std::remove_pointer_t<T>>(), nullptr);
    else
        return sipConvertFromNewType(new T(std::move(value)), runtimeType<T>(), nullptr);
}

template <auto Handler>
struct Probe;

template <typename R, typename... P,
          R (*Handler)(sip_gilstate_t, sipVirtErrorHandlerFunc, sipSimpleWrapper *, PyObject *, P...)>
struct Probe<Handler>
{
    static PyObject *call(PyObject *, PyObject *args)
    {
        constexpr Py_ssize_t count = sizeof...(P);
        // The first two arguments are obj and the method name, so a handler with three native
        // parameters needs five.
        if (PyTuple_GET_SIZE(args) != count + 2) {
            PyErr_Format(PyExc_TypeError, "expected %zd arguments", count + 2);
            return nullptr;
        }
        PyObject *self = PyTuple_GET_ITEM(args, 0);
        // Only sip-wrapped instances can stand in for the sipSimpleWrapper that the handler
        // expects.
        if (!PyObject_TypeCheck(self, bindingApi->api_simplewrapper_type)) {
            PyErr_SetString(PyExc_TypeError, "a wrapped Qt object is expected");
            return nullptr;
        }
        // Every Arg lives until call returns, so converted instances outlive the handler call and
        // their destructors release them on every path.
        std::tuple<Arg<P>...> natives;
        bool loaded = std::apply(
            [&](auto &...arg) {
                Py_ssize_t i = 2;
                // The fold runs left to right from tuple index 2 and stops at the first failed
                // load; later Args stay default-constructed.
                return (arg.load(PyTuple_GET_ITEM(args, i++)) && ...);
            },
            natives);
        if (!loaded) {
            // A failed sip conversion may leave no Python error set, so a generic TypeError is
            // raised in that case.
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_TypeError, "an argument has the wrong type");
            return nullptr;
        }
        // A missing attribute returns AttributeError before the lock is taken; on success the
        // reference is passed on to the handler.
        PyObject *method = PyObject_GetAttr(self, PyTuple_GET_ITEM(args, 1));
        if (!method)
            return nullptr;

        // As sipIsPyMethod leaves it: the lock state is this call's, the handler gives it back.
        sip_gilstate_t gil = PyGILState_Ensure();
        auto run = [&](auto &...arg) {
            return Handler(gil, pyqt5Handler(), reinterpret_cast<sipSimpleWrapper *>(self), method,
                           arg.get()...);
        };
        // The branch is chosen at compile time from the handler's types: procedures, the
        // nativeEvent shape, and everything else.
        if constexpr (std::is_void_v<R>) {
            std::apply(run, natives);
            Py_RETURN_NONE;
        } else if constexpr (std::is_same_v<std::tuple<P...>,
                                            std::tuple<const QByteArray &, void *, long *>>) {
            bool handled = std::apply(run, natives);
            // N hands the new bool to the tuple without adding a reference. The long is the
            // out-parameter after the handler ran, so an initial 0 that the handler leaves alone
            // gives (False, 0).
            return Py_BuildValue("(Nl)", PyBool_FromLong(handled), std::get<2>(natives).value);
        } else {
            return toPython(std::apply(run, natives));
        }
    }

    // Read on each call rather than cached, because the entry is filled only when sip initialises
    // the module.
    static sipVirtErrorHandlerFunc pyqt5Handler() { return qtCoreVirtErrorHandlers[0].iveh_handler; }
};

// Each entry is named after its handler, and Probe<&name> deduces the native parameters from that
// handler's signature.
#define PROBE(name) {#name, Probe<&name>::call, METH_VARARGS, nullptr},

PyMethodDef probeMethods[] = {
    PROBE(overrideBool_QStandardItem)
    PROBE(overrideQModelIndexList)
    PROBE(overrideQRegion_QItemSelection)
    PROBE(overrideVoid_QRect_SelectionFlags)
    PROBE(overrideBool_QModelIndex)
    PROBE(overrideQModelIndex_CursorAction_KeyboardModifiers)
    PROBE(overrideVoid_QObjectPtr)
    PROBE(overrideVoid_QWidgetPtr)
    PROBE(overrideVoid_QWidgetPtr_EndEditHint)
    PROBE(overrideVoid_Int)
    PROBE(overrideVoid)
    PROBE(overrideVoid_QDataStreamRef)
    PROBE(overrideVoid_QModelIndex_QModelIndex)
    PROBE(overrideVoid_QItemSelection_QItemSelection)
    PROBE(overrideVoid_QModelIndex_Int_Int)
    PROBE(overrideVoid_QModelIndex_QModelIndex_QVectorInt)
    PROBE(overrideVoid_QModelIndex)
    PROBE(overrideInt_Int)
    PROBE(overrideQModelIndex_QPoint)
    PROBE(overrideVoid_QModelIndex_ScrollHint)
    PROBE(overrideQRect_QModelIndex)
    PROBE(overrideVoid_QString)
    PROBE(overrideInt)
    PROBE(overrideVoid_QItemSelectionModelPtr)
    PROBE(overrideVoid_QAbstractItemModelPtr)
    PROBE(overrideVoid_QMetaMethod)
    PROBE(overrideVoid_QEventPtr)
    PROBE(overrideVoid_QChildEventPtr)
    PROBE(overrideVoid_QTimerEventPtr)
    PROBE(overrideBool_QObjectPtr_QEventPtr)
    PROBE(overrideBool_QEventPtr)
    PROBE(overrideInt_PaintDeviceMetric)
    PROBE(overrideQPaintEnginePtr)
    PROBE(overrideQStandardItemPtr)
    PROBE(overrideVoid_Bool)
    PROBE(overrideQSize)
    PROBE(overrideVoid_QMouseEventPtr)
    PROBE(overrideVoid_QWheelEventPtr)
    PROBE(overrideVoid_QKeyEventPtr)
    PROBE(overrideVoid_QFocusEventPtr)
    PROBE(overrideVoid_QPaintEventPtr)
    PROBE(overrideVoid_QMoveEventPtr)
    PROBE(overrideVoid_QResizeEventPtr)
    PROBE(overrideVoid_QCloseEventPtr)
    PROBE(overrideVoid_QVariant_Int)
    PROBE(overrideVoid_QContextMenuEventPtr)
    PROBE(overrideVoid_QTabletEventPtr)
    PROBE(overrideVoid_QActionEventPtr)
    PROBE(overrideVoid_QDragEnterEventPtr)
    PROBE(overrideVoid_QDragMoveEventPtr)
    PROBE(overrideVoid_QDragLeaveEventPtr)
    PROBE(overrideVoid_QDropEventPtr)
    PROBE(overrideVoid_QShowEventPtr)
    PROBE(overrideVoid_QHideEventPtr)
    PROBE(overrideVoid_QInputMethodEventPtr)
    PROBE(overrideQVariant_Int)
    PROBE(overrideQVariant_InputMethodQuery)
    PROBE(overrideBool_Bool)
    PROBE(overrideBool)
    PROBE(overrideBool_QByteArray_VoidPtr_LongPtr)
    PROBE(overrideQPainterPtr)
    PROBE(overrideVoid_QPainterPtr)
    PROBE(overrideVoid_Int_Int)
    PROBE(overrideQStyleOptionViewItem)
    PROBE(overrideVoid_DropActions)
    PROBE(overrideSelectionFlags_QModelIndex_QEventPtr)
    PROBE(overrideBool_QModelIndex_EditTrigger_QEventPtr)
    {nullptr, nullptr, 0, nullptr},
};

// -1 means the module keeps no per-interpreter state; bindingApi is a process global.
PyModuleDef probeModule = {
    PyModuleDef_HEAD_INIT, "handlerprobe", nullptr, -1, probeMethods,
    nullptr, nullptr, nullptr, nullptr,
};

} // namespace

PyMODINIT_FUNC PyInit_handlerprobe()
{
    // PyQt5's sip module carries the C API capsule that every probe depends on.
    PyObject *sipModule = PyImport_ImportModule("PyQt5.sip");
    if (!sipModule)
        return nullptr;
    PyObject *capsule = PyObject_GetAttrString(sipModule, "_C_API");
    Py_DECREF(sipModule);
    if (!capsule)
        return nullptr;
    // A wrong capsule name makes PyCapsule_GetPointer return null with an exception set, which
    // aborts the import.
    bindingApi = static_cast<const sipAPIDef *>(PyCapsule_GetPointer(capsule, "PyQt5.sip._C_API"));
    Py_DECREF(capsule);
    if (!bindingApi)
        return nullptr;

    PyObject *module = PyModule_Create(&probeModule);
    if (!module)
        return nullptr;
    // Export comes before init: export registers the definition with sip under API 12.7, and init
    // resolves the imported tables against PyQt5. If either step fails, the half-built module is
    // dropped.
    if (bindingApi->api_export_module(&probeModuleDef, 12, 7, nullptr) < 0 ||
        bindingApi->api_init_module(&probeModuleDef, PyModule_GetDict(module)) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
