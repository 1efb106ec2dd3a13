// The Python class StandardItem, a subclass of PyQt5's QStandardItem.
#include "classglue.h"
#include "importedtypes.h"
#include "sipstandarditem.h"
#include "stringpool.h"

// No arguments first, then a copy of another StandardItem; pySelf is set only when one overload
// matched, so a failed parse returns null without touching self.
static void *initStandardItem(sipSimpleWrapper *self, PyObject *args, PyObject *kwds, PyObject **unused,
                              PyObject **, PyObject **parseErr)
{
    sipStandardItem *item = nullptr;
    const StandardItem *other;
    if (sipParseKwdArgs(parseErr, args, kwds, nullptr, unused, ""))
        item = new sipStandardItem;
    else if (sipParseKwdArgs(parseErr, args, kwds, nullptr, unused, "J9", sipType_StandardItem, &other))
        item = new sipStandardItem(*other);
    if (item)
        item->pySelf = self;
    return item;
}

static void deallocStandardItem(sipSimpleWrapper *self)
{
    // The native item may already be gone (its owner deleted it): then there is nothing to do.
    void *cpp = sipGetAddress(self);
    if (!cpp)
        return;
    // Cleared before any delete, so the native item no longer points back at the Python object
    // that is being freed.
    if (sipIsDerivedClass(self))
        static_cast<sipStandardItem *>(cpp)->pySelf = nullptr;
    if (sipIsOwnedByPython(self))
        releaseGlue<StandardItem>(cpp, 0);
}

// QStandardItem is the only base and lies at the same address.
static void *castStandardItem(void *cpp, const sipTypeDef *)
{
    // Every target type gets the same pointer back, with no adjustment.
    return cpp;
}

// A method called through the class, or on an item Python created, runs our own implementation:
// the virtual would come back to the Python reimplementation that is calling us.
static bool selfWasArgument(PyObject *self)
{
    return !self || sipIsDerivedClass(reinterpret_cast<sipSimpleWrapper *>(self));
}

static PyObject *standardItemData(PyObject *self, PyObject *args)
{
    // Read before parsing, since the B format overwrites self with the instance taken from args.
    const bool qualified = selfWasArgument(self);
    PyObject *parseErr = nullptr;
    StandardItem *item;
    int role = Qt::UserRole + 1;
    if (sipParseArgs(&parseErr, args, "B|i", &self, sipType_StandardItem, &item, &role)) {
        // The qualified call skips virtual dispatch: a Python data() override that calls
        // StandardItem.data(item, role) gets this class's own result instead of being called
        // again.
        auto *value = new QVariant(qualified ? item->StandardItem::data(role) : item->data(role));
        return sipConvertFromNewType(value, sipCoreType(QVariant), nullptr);
    }
    sipNoMethod(parseErr, "StandardItem", "data", nullptr);
    return nullptr;
}

static PyObject *standardItemEmitDataChanged(PyObject *self, PyObject *args)
{
    PyObject *parseErr = nullptr;
    StandardItem *item;
    if (sipParseArgs(&parseErr, args, "B", &self, sipType_StandardItem, &item)) {
        // Always the plain call; unlike data and setData, this method has no qualified branch.
        item->emitDataChanged();
        Py_RETURN_NONE;
    }
    sipNoMethod(parseErr, "StandardItem", "emitDataChanged", nullptr);
    return nullptr;
}

static PyObject *standardItemSetData(PyObject *self, PyObject *args)
{
    const bool qualified = selfWasArgument(self);
    PyObject *parseErr = nullptr;
    StandardItem *item;
    QVariant *value;
    int valueState = 0;
    int role = Qt::UserRole + 1;
    if (sipParseArgs(&parseErr, args, "BJ1|i", &self, sipType_StandardItem, &item, sipCoreType(QVariant),
                     &value, &valueState, &role)) {
        // The same choice as in data: the qualified call avoids re-entering a Python setData
        // override.
        if (qualified)
            item->StandardItem::setData(*value, role);
        else
            item->setData(*value, role);
        // Released only after setData, which reads the value; valueState says whether a temporary
        // was made during conversion.
        sipReleaseType(value, sipCoreType(QVariant), valueState);
        Py_RETURN_NONE;
    }
    sipNoMethod(parseErr, "StandardItem", "setData", nullptr);
    return nullptr;
}

// Three entries, matching the count given to classTypeDef; like the HeaderIndex table, it has no
// sentinel.
static PyMethodDef standardItemMethods[] = {
    {"data", standardItemData, METH_VARARGS, nullptr},
    {"emitDataChanged", standardItemEmitDataChanged, METH_VARARGS, nullptr},
    {"setData", standardItemSetData, METH_VARARGS, nullptr},
};

// One super-type, QStandardItem, looked up among the types imported from PyQt5.QtGui.
static sipEncodedTypeDef standardItemSupers[] = {{idx_QStandardItem, importQtGui, 1}};

static pyqt5ClassPluginDef standardItemPlugin = {nullptr, 0, nullptr, nullptr};

constinit sipClassTypeDef standardItemTypeDef = [] {
    sipClassTypeDef def = classTypeDef(SIP_TYPE_SUPER_INIT, poolOffset("StandardItem"),
                                       &standardItemPlugin, 3, standardItemMethods,
                                       initStandardItem, sizeof(StandardItem));
    def.ctd_supers = standardItemSupers;
    def.ctd_dealloc = deallocStandardItem;
    // Items get copy glue so the runtime can copy them by value; copies made here are plain
    // StandardItem objects rather than sipStandardItem, so they have no Python object tied to
    // them.
    def.ctd_assign = assignGlue<StandardItem>;
    def.ctd_array = arrayGlue<StandardItem>;
    def.ctd_copy = copyGlue<StandardItem>;
    def.ctd_release = releaseGlue<StandardItem>;
    def.ctd_cast = castStandardItem;
    return def;
}();
