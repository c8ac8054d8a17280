"""Results."""
TITLE = "Results"
ENTRIES = {
    "Matrix": dict(
        summary="Matrix: the row-major two-dimensional block of 64-bit floats that multi-output batch methods "
                "answer, with `shape`, row access as array('d'), `m[i, j]` element access and `tolist()`.",
        outputs=None,
        aliases=("ndarray", "2d array", "result"),
        notes=("to numpy without a Python float per cell: extend one `array('d')` with the rows (`for row in m`) "
               "and read it with `np.frombuffer(flat).reshape(m.shape)`; `np.array(m.tolist())` makes a float per "
               "cell and takes about four times as long (`python benchmarks/run.py matrix`)",),
    ),
}
