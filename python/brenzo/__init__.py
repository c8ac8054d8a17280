"""Streaming technical-analysis indicators with a C++ core."""
from . import _brenzo
from ._brenzo import *  # noqa: F401,F403
from ._brenzo import __version__

__all__ = list(_brenzo.__all__)
