"""The signature of a class or method of the module on every supported Python:
`inspect.signature` where it answers, else read from `__text_signature__` or
from the docstring's first line ("Name(param=default, ...)"), else, for a
class, from the `__new__` the committed stubs declare, as Python 3.9 shows
neither for the module's classes."""
from __future__ import annotations

import ast
import functools
import inspect
from pathlib import Path
from typing import Optional

import brenzo


def _text_of(obj) -> Optional[str]:
    text = getattr(obj, "__text_signature__", None)
    if text:
        return text
    first = (getattr(obj, "__doc__", None) or "").split("\n", 1)[0].strip()
    return first[first.index("("):] if "(" in first and first.endswith(")") else None


@functools.lru_cache(maxsize=1)
def _stub_constructors() -> dict:
    """Class name -> the parameter text of `__new__` in the committed stubs."""
    tree = ast.parse((Path(brenzo.__file__).parent / "_brenzo.pyi").read_text())
    out = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            for f in node.body:
                if isinstance(f, ast.FunctionDef) and f.name == "__new__":
                    args = ast.arguments(posonlyargs=f.args.posonlyargs, args=f.args.args[1:], vararg=None,
                                         kwonlyargs=f.args.kwonlyargs, kw_defaults=f.args.kw_defaults,
                                         kwarg=None, defaults=f.args.defaults)
                    for a in args.posonlyargs + args.args + args.kwonlyargs:
                        a.annotation = None
                    out[node.name] = f"({ast.unparse(args)})"
    return out


def signature(obj) -> Optional[inspect.Signature]:
    try:
        return inspect.signature(obj)
    except (ValueError, TypeError):
        pass
    text = _text_of(obj)
    if text is None and inspect.isclass(obj):
        text = _stub_constructors().get(obj.__name__)
    if text is None:
        return None
    try:
        args = ast.parse(f"def f{text.replace('$', '')}: pass").body[0].args
    except SyntaxError:
        return None
    P = inspect.Parameter
    positional = [(a, P.POSITIONAL_ONLY) for a in args.posonlyargs] + [(a, P.POSITIONAL_OR_KEYWORD) for a in args.args]
    defaults = [P.empty] * (len(positional) - len(args.defaults)) + [ast.literal_eval(d) for d in args.defaults]
    params = [P(a.arg, kind, default=d) for (a, kind), d in zip(positional, defaults)]
    params += [P(a.arg, P.KEYWORD_ONLY, default=P.empty if d is None else ast.literal_eval(d))
               for a, d in zip(args.kwonlyargs, args.kw_defaults)]
    return inspect.Signature([p for p in params if p.name != "self"])
