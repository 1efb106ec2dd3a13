// The Python class NullValue.
#include "../nullvalue.h"
#include "classglue.h"
#include "importedtypes.h"
#include "stringpool.h"

// An empty argument list builds a fresh value; otherwise the copy overload is tried, and parseErr
// collects both failures for the error message.
static void *initNullValue(sipSimpleWrapper *, PyObject *args, PyObject *kwds, PyObject **unused,
                           PyObject **, PyObject **parseErr)
{
    if (sipParseKwdArgs(parseErr, args, kwds, nullptr, unused, ""))
        return new NullValue;
    const NullValue *other;
    if (sipParseKwdArgs(parseErr, args, kwds, nullptr, unused, "J9", sipType_NullValue, &other))
        return new NullValue(*other);
    return nullptr;
}

static pyqt5ClassPluginDef nullValuePlugin = {nullptr, 0, nullptr, nullptr};

constinit sipClassTypeDef nullValueTypeDef = [] {
    sipClassTypeDef def = classTypeDef(SIP_TYPE_SUPER_INIT, poolOffset("NullValue"),
                                       &nullValuePlugin, 0, nullptr, initNullValue,
                                       sizeof(NullValue));
    def.ctd_dealloc = deallocGlue<NullValue>;
    // Assign, array and copy glue let the runtime allocate arrays of NullValue and copy values in
    // and out of them by index, so it can be passed by value.
    def.ctd_assign = assignGlue<NullValue>;
    def.ctd_array = arrayGlue<NullValue>;
    def.ctd_copy = copyGlue<NullValue>;
    def.ctd_release = releaseGlue<NullValue>;
    return def;
}();
