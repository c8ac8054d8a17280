"""Results."""
TITLE = "Results"
ENTRIES = {
    "Matrix": dict(
        summary="Matrix: the row-major two-dimensional block of 64-bit floats that multi-output batch methods "
                "answer, with `shape`, row access as array('d'), `m[i, j]` element access and `tolist()`.",
        outputs=None,
        aliases=("ndarray", "2d array", "result"),
    ),
}
