// The Python class NullValue.
#include "../nullvalue.h"
#include "classglue.h"
#include "importedtypes.h"
#include "stringpool.h"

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

// Value-initialised, then filled: most of sip's fields stay null.
constinit sipClassTypeDef nullValueTypeDef = [] {
    sipClassTypeDef def{};
    def.ctd_base = classHead(SIP_TYPE_SUPER_INIT, poolOffset("NullValue"), &nullValuePlugin);
    def.ctd_container = classContainer(poolOffset("NullValue"), 0, nullptr);
    def.ctd_metatype = -1;
    def.ctd_supertype = -1;
    def.ctd_init = initNullValue;
    def.ctd_dealloc = deallocGlue<NullValue>;
    def.ctd_assign = assignGlue<NullValue>;
    def.ctd_array = arrayGlue<NullValue>;
    def.ctd_copy = copyGlue<NullValue>;
    def.ctd_release = releaseGlue<NullValue>;
    def.ctd_sizeof = sizeof(NullValue);
    return def;
}();
