// The Python class HeaderIndex.
#include "../headerindex.h"
#include "classglue.h"
#include "importedtypes.h"
#include "stringpool.h"

// Tries the overloads in order, first (model, orientation, section) and then a copy of another
// HeaderIndex; each failed parse is recorded in parseErr, so returning null when neither matches
// lets the caller report why none fitted.
static void *initHeaderIndex(sipSimpleWrapper *, PyObject *args, PyObject *kwds, PyObject **unused,
                             PyObject **, PyObject **parseErr)
{
    QAbstractItemModel *model;
    int orientation;
    int section;
    if (sipParseKwdArgs(parseErr, args, kwds, nullptr, unused, "J8Ei", sipCoreType(QAbstractItemModel),
                        &model, sipCoreType(Qt_Orientation), &orientation, &section))
        return new HeaderIndex(model, Qt::Orientation(orientation), section);
    const HeaderIndex *other;
    if (sipParseKwdArgs(parseErr, args, kwds, nullptr, unused, "J9", sipType_HeaderIndex, &other))
        return new HeaderIndex(*other);
    return nullptr;
}

// The role argument is optional and defaults to Qt::UserRole + 1; the QVariant is allocated here
// and handed over as a new object, so Python owns and frees it.
static PyObject *headerIndexData(PyObject *self, PyObject *args)
{
    PyObject *parseErr = nullptr;
    HeaderIndex *header;
    int role = Qt::UserRole + 1;
    if (sipParseArgs(&parseErr, args, "B|i", &self, sipType_HeaderIndex, &header, &role))
        return sipConvertFromNewType(new QVariant(header->data(role)), sipCoreType(QVariant), nullptr);
    sipNoMethod(parseErr, "HeaderIndex", "data", nullptr);
    return nullptr;
}

static PyObject *headerIndexSetData(PyObject *self, PyObject *args)
{
    PyObject *parseErr = nullptr;
    HeaderIndex *header;
    QVariant *value;
    int valueState = 0;
    int role = Qt::UserRole + 1;
    if (sipParseArgs(&parseErr, args, "BJ1|i", &self, sipType_HeaderIndex, &header, sipCoreType(QVariant),
                     &value, &valueState, &role)) {
        // Checked once so that the converted value is released on both paths below; with no model
        // nothing is set and the call raises instead.
        const bool hasModel = !header->model.isNull();
        if (hasModel)
            header->setData(*value, role);
        // Frees any temporary made when the argument was converted, and does so before the error
        // return as well, so that path leaks nothing.
        sipReleaseType(value, sipCoreType(QVariant), valueState);
        if (!hasModel) {
            PyErr_SetString(PyExc_RuntimeError, "The header index has no model");
            return nullptr;
        }
        Py_RETURN_NONE;
    }
    sipNoMethod(parseErr, "HeaderIndex", "setData", nullptr);
    return nullptr;
}

// There is no sentinel entry: the count 2 given to classTypeDef bounds this table, so the two must
// change together.
static PyMethodDef headerIndexMethods[] = {
    {"data", headerIndexData, METH_VARARGS, nullptr},
    {"setData", headerIndexSetData, METH_VARARGS, nullptr},
};

static pyqt5ClassPluginDef headerIndexPlugin = {nullptr, 0, nullptr, nullptr};

constinit sipClassTypeDef headerIndexTypeDef = [] {
    sipClassTypeDef def = classTypeDef(SIP_TYPE_SUPER_INIT, poolOffset("HeaderIndex"),
                                       &headerIndexPlugin, 2, headerIndexMethods, initHeaderIndex,
                                       sizeof(HeaderIndex));
    // HeaderIndex has no derived binding class, so the plain glue deletes the native object
    // whenever Python owns it.
    def.ctd_dealloc = deallocGlue<HeaderIndex>;
    def.ctd_release = releaseGlue<HeaderIndex>;
    return def;
}();
