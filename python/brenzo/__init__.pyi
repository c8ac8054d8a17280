# Type stubs of the package, written by tools/reference/generate.py.
from ._brenzo import *
from ._brenzo import __version__ as __version__

__all__: list[str]
