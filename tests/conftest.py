import os
import sys

sys.path.insert(0, os.path.dirname(__file__))


def pytest_make_parametrize_id(config, val, argname):
    # A lambda in a table of cases is named by its body, not "<lambda>".
    from harness import row_id

    return row_id(val)
