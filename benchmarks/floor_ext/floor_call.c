/* The call floor of `update`: a limited-API type whose methods do the least an
 * update can do (convert the input, one arithmetic step, answer a new float),
 * called the same way as the library's methods. */
#define PY_SSIZE_T_CLEAN
#define Py_LIMITED_API 0x03090000
#include <Python.h>

typedef struct {
    PyObject_HEAD
    double last;
} Step;

/* One float in, one float out. */
static PyObject* step_update(PyObject* self, PyObject* arg) {
    const double x = PyFloat_AsDouble(arg);
    if (x == -1.0 && PyErr_Occurred()) return NULL;
    Step* s = (Step*)self;
    s->last = x + s->last * 0.5;
    return PyFloat_FromDouble(s->last);
}

/* A candle 6-tuple (open, high, low, close, volume, time) in, one float out:
 * five floats and the time, an integer (or a float). */
static PyObject* step_candle(PyObject* self, PyObject* arg) {
    if (!PyTuple_Check(arg) || PyTuple_Size(arg) != 6) {
        PyErr_SetString(PyExc_TypeError, "a candle is a 6-tuple");
        return NULL;
    }
    double v[6];
    for (Py_ssize_t i = 0; i < 5; ++i) {
        v[i] = PyFloat_AsDouble(PyTuple_GetItem(arg, i));
        if (v[i] == -1.0 && PyErr_Occurred()) return NULL;
    }
    PyObject* t = PyTuple_GetItem(arg, 5);
    if (PyLong_Check(t)) {
        const long long ts = PyLong_AsLongLong(t);
        if (ts == -1 && PyErr_Occurred()) return NULL;
        v[5] = (double)ts;
    } else {
        v[5] = PyFloat_AsDouble(t);
        if (v[5] == -1.0 && PyErr_Occurred()) return NULL;
    }
    Step* s = (Step*)self;
    s->last = (v[1] - v[2]) + (v[3] + v[0]) + (v[4] + v[5]) + s->last * 0.5;
    return PyFloat_FromDouble(s->last);
}

static PyMethodDef step_methods[] = {
    {"update", step_update, METH_O, "one float in, one float out"},
    {"candle", step_candle, METH_O, "one candle 6-tuple in, one float out"},
    {NULL, NULL, 0, NULL},
};

static PyType_Slot step_slots[] = {
    {Py_tp_methods, step_methods},
    {Py_tp_new, PyType_GenericNew},
    {0, NULL},
};

static PyType_Spec step_spec = {"_floor_call.Step", sizeof(Step), 0, Py_TPFLAGS_DEFAULT, step_slots};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "_floor_call", NULL, -1, NULL};

PyMODINIT_FUNC PyInit__floor_call(void) {
    PyObject* m = PyModule_Create(&module);
    if (!m) return NULL;
    PyObject* t = PyType_FromSpec(&step_spec);
    if (!t || PyModule_AddObject(m, "Step", t) < 0) {
        Py_XDECREF(t);
        Py_DECREF(m);
        return NULL;
    }
    return m;
}
