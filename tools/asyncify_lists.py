#!/usr/bin/env python3
"""The functions ASYNCIFY would have to instrument in the page's program, from its call graph.

The page's program pauses only in the imports that wait for the browser
(EM_ASYNC_JS functions, whose imports are named __asyncjs__NAME, and the
imports emscripten itself treats as pausing).  A function must be instrumented
when it can be on the stack while one of them pauses: when it can reach one of
them through calls.  This tool reads a linked WebAssembly module whose
functions and names are those the ASYNCIFY pass sees: a link of the page's
objects with the page's options and --profiling-funcs
-sDECLARE_ASM_MODULE_EXPORTS=0 -sASYNCIFY_IGNORE_INDIRECT -sASYNCIFY_ONLY=[main]
(ASYNCIFY runs after the optimiser and instruments main alone; the names of
the imports stay unminified), builds the call graph and writes every function
that can reach a pausing import:

- a direct call is an edge;
- a call of one of emscripten's exception trampolines (invoke_SIG, and the
  legalfunc$invoke_SIG wrappers of those with 64-bit arguments) calls the
  function of the table whose index is its first argument: an edge to that
  function when the index is a constant, else to every function of the table
  with the trampoline's signature whose index escapes (below);
- a call_indirect is an edge to every function of the table of its type whose
  index escapes: is a constant of the data, of a global or of the code that
  does not go straight to a trampoline (functions called only in try blocks
  are reached through their trampolines alone); the dynCall_SIG helpers,
  which JavaScript hands the indices of the 64-bit trampolines, reach every
  function of their type.

Every function JavaScript calls (main, the exports, the dynCall_SIG helpers) is
a node like any other, so one that can pause is listed.

    asyncify_lists.py MODULE.wasm ONLY_LIST IMPORT_LIST [--report]

ONLY_LIST gets the functions in the form binaryen 108 reads with
-sASYNCIFY_ONLY=["@ONLY_LIST"] (a path without dots: emcc turns them into
spaces; one line, the names separated by commas, a name whose brackets do not
balance between its commas as a pattern); IMPORT_LIST the trampolines that
can pause (-sASYNCIFY_IMPORTS=@IMPORT_LIST).  --report prints the counts and
why each export can pause.

The page's build does not use the lists: the pauses are reached through
virtual calls (the Host's pump, flush, sleep_ms and ended) and through
function pointers of the most common types (the graphics closer, which waits
for a key, is a void() one), so by type nearly every indirect call can pause,
and the list is 886 of the 1645 functions against the 949 ASYNCIFY
instruments without it (bench/README.md).  Names that hold a '*' are taken
as patterns by binaryen 108 and do not match themselves.
"""
import fnmatch
import os
import sys
from collections import Counter

# The imports emscripten 3.1 treats as pausing (emcc.py,
# DEFAULT_ASYNCIFY_IMPORTS), the page's EM_ASYNC_JS functions among them.
PAUSING_IMPORTS = [
    'emscripten_sleep', 'emscripten_wget', 'emscripten_wget_data', 'emscripten_idb_load',
    'emscripten_idb_store', 'emscripten_idb_delete', 'emscripten_idb_exists',
    'emscripten_idb_load_blob', 'emscripten_idb_store_blob', 'SDL_Delay',
    'emscripten_scan_registers', 'emscripten_lazy_load_code', 'emscripten_fiber_swap',
    'wasi_snapshot_preview1.fd_sync', '__wasi_fd_sync', '_emval_await', '_dlopen_js',
    '__asyncjs__*',
]


class WasmError(Exception):
    pass


class Reader:
    """A cursor over the bytes of a module."""

    def __init__(self, data, pos=0, end=None):
        self.data = data
        self.pos = pos
        self.end = len(data) if end is None else end

    def byte(self):
        if self.pos >= self.end:
            raise WasmError('unexpected end of section at %d' % self.pos)
        b = self.data[self.pos]
        self.pos += 1
        return b

    def uleb(self):
        result = shift = 0
        data, pos = self.data, self.pos
        while True:
            b = data[pos]
            pos += 1
            result |= (b & 0x7F) << shift
            if b < 0x80:
                self.pos = pos
                return result
            shift += 7

    def sleb(self):
        result = shift = 0
        data, pos = self.data, self.pos
        while True:
            b = data[pos]
            pos += 1
            result |= (b & 0x7F) << shift
            shift += 7
            if b < 0x80:
                self.pos = pos
                if b & 0x40:
                    result -= 1 << shift
                return result

    def name(self):
        n = self.uleb()
        s = self.data[self.pos:self.pos + n]
        self.pos += n
        return s.decode('utf-8')

    def skip(self, n):
        self.pos += n


VALTYPES = {0x7F: 'i', 0x7E: 'j', 0x7D: 'f', 0x7C: 'd'}


class Module:
    """What the call graph needs of a module: types, functions, table, code."""

    def __init__(self, data):
        if data[:8] != b'\0asm\1\0\0\0':
            raise WasmError('not a WebAssembly module')
        self.data = data
        self.types = []          # (params, results) as strings of i/j/f/d
        self.func_types = []     # type index of every function, imports first
        self.imports = []        # (module, base) of every imported function
        self.names = {}          # function index -> name
        self.table = {}          # table index -> function index
        self.bodies = []         # (start, end) of each defined function's code
        self.exports = []        # function indices JavaScript can call
        self.data_words = []     # every aligned 32-bit word of the data segments
        self.global_consts = []  # the constants that initialise globals
        r = Reader(data, 8)
        while r.pos < len(data):
            sid = r.byte()
            size = r.uleb()
            start = r.pos
            s = Reader(data, start, start + size)
            if sid == 1:
                self._types(s)
            elif sid == 2:
                self._imports(s)
            elif sid == 3:
                for _ in range(s.uleb()):
                    self.func_types.append(s.uleb())
            elif sid == 6:
                self._globals(s)
            elif sid == 7:
                self._exports(s)
            elif sid == 9:
                self._elements(s)
            elif sid == 10:
                for _ in range(s.uleb()):
                    n = s.uleb()
                    self.bodies.append((s.pos, s.pos + n))
                    s.skip(n)
            elif sid == 11:
                self._data(s)
            elif sid == 0:
                if s.name() == 'name':
                    self._names(s)
            r.pos = start + size
        self.imported = len(self.imports)
        if len(self.bodies) + self.imported != len(self.func_types):
            raise WasmError('the function and code sections disagree')
        if not self.names:
            raise WasmError('the module has no function names (link it with --profiling-funcs)')

    def _types(self, s):
        for _ in range(s.uleb()):
            if s.byte() != 0x60:
                raise WasmError('a type that is not a function type')
            params = ''.join(VALTYPES[s.byte()] for _ in range(s.uleb()))
            results = ''.join(VALTYPES[s.byte()] for _ in range(s.uleb()))
            self.types.append((params, results))

    def _imports(self, s):
        for _ in range(s.uleb()):
            module, base = s.name(), s.name()
            kind = s.byte()
            if kind == 0:
                self.imports.append((module, base))
                self.func_types.append(s.uleb())
            elif kind == 1:      # table: element type, limits
                s.byte()
                self._limits(s)
            elif kind == 2:      # memory: limits
                self._limits(s)
            elif kind == 3:      # global: type, mutability
                s.byte()
                s.byte()
            else:
                raise WasmError('unknown import kind %d' % kind)

    @staticmethod
    def _limits(s):
        flags = s.byte()
        s.uleb()
        if flags & 1:
            s.uleb()

    def _exports(self, s):
        for _ in range(s.uleb()):
            s.name()
            kind = s.byte()
            index = s.uleb()
            if kind == 0:
                self.exports.append(index)

    @staticmethod
    def _active_offset(s, what, space):
        """The constant offset of an active segment of the first table or memory."""
        if s.uleb() != 0:
            raise WasmError('only active %ss of the first %s are read' % (what, space))
        if s.byte() != 0x41:
            raise WasmError('a %s whose offset is not a constant' % what)
        offset = s.sleb()
        if s.byte() != 0x0B:
            raise WasmError('a %s offset of more than a constant' % what)
        return offset

    def _elements(self, s):
        for _ in range(s.uleb()):
            offset = self._active_offset(s, 'element segment', 'table')
            for i in range(s.uleb()):
                self.table[offset + i] = s.uleb()

    def _globals(self, s):
        for _ in range(s.uleb()):
            s.byte()
            s.byte()
            op = s.byte()
            if op == 0x41:
                self.global_consts.append(s.sleb() & 0xFFFFFFFF)
            elif op == 0x42:
                v = s.sleb() & 0xFFFFFFFFFFFFFFFF
                self.global_consts += [v & 0xFFFFFFFF, v >> 32]
            elif op == 0x23:
                s.uleb()
            elif op == 0x43:
                s.skip(4)
            elif op == 0x44:
                s.skip(8)
            else:
                raise WasmError('a global initialised by opcode 0x%02x' % op)
            if s.byte() != 0x0B:
                raise WasmError('a global initialised by more than a constant')

    def _data(self, s):
        for _ in range(s.uleb()):
            offset = self._active_offset(s, 'data segment', 'memory')
            n = s.uleb()
            chunk = s.data[s.pos:s.pos + n]
            s.skip(n)
            first = (-offset) % 4
            self.data_words += [int.from_bytes(chunk[i:i + 4], 'little')
                                for i in range(first, n - 3, 4)]

    def _names(self, s):
        while s.pos < s.end:
            sub = s.byte()
            size = s.uleb()
            end = s.pos + size
            if sub == 1:
                for _ in range(s.uleb()):
                    index = s.uleb()
                    self.names[index] = s.name()
            s.pos = end

    def name(self, f):
        return self.names.get(f, '#%d' % f)


# Stack effects of the MVP's plain instructions: opcode -> (pops, pushes).
EFFECTS = {0x01: (0, 0), 0x1A: (1, 0), 0x1B: (3, 1), 0x22: (1, 1),
           0x20: (0, 1), 0x21: (1, 0), 0x23: (0, 1), 0x24: (1, 0)}
for op in range(0x28, 0x36):
    EFFECTS[op] = (1, 1)          # loads
for op in range(0x36, 0x3F):
    EFFECTS[op] = (2, 0)          # stores
EFFECTS[0x3F] = (0, 1)            # memory.size
EFFECTS[0x40] = (1, 1)            # memory.grow
for lo, hi, eff in ((0x45, 0x45, (1, 1)), (0x46, 0x4F, (2, 1)), (0x50, 0x50, (1, 1)),
                    (0x51, 0x66, (2, 1)), (0x67, 0x69, (1, 1)), (0x6A, 0x78, (2, 1)),
                    (0x79, 0x7B, (1, 1)), (0x7C, 0x8A, (2, 1)), (0x8B, 0x91, (1, 1)),
                    (0x92, 0x98, (2, 1)), (0x99, 0x9F, (1, 1)), (0xA0, 0xA6, (2, 1)),
                    (0xA7, 0xC4, (1, 1))):
    for op in range(lo, hi + 1):
        EFFECTS[op] = eff
MEMARG = set(range(0x28, 0x3F))
ONE_IMMEDIATE = {0x20, 0x21, 0x22, 0x23, 0x24, 0x3F, 0x40}
UNKNOWN = None


class Body:
    """What one function's code does with functions: its calls, and its constants.

    calls: (kind, x, first) with kind 'call' (x the function called; first the
    constant first argument of a trampoline, or UNKNOWN) or 'indirect' (x the
    type index).  constants: every 32-bit value a constant of the code makes
    (both halves of a 64-bit one); to_trampolines: those of them that go
    straight, as they are, to a trampoline as the index of the function to call.
    """

    def __init__(self):
        self.calls = []
        self.constants = Counter()
        self.to_trampolines = Counter()


def read_body(module, f, trampolines):
    start, end = module.bodies[f - module.imported]
    r = Reader(module.data, start, end)
    for _ in range(r.uleb()):     # local declarations
        r.uleb()
        r.byte()
    types, func_types = module.types, module.func_types
    body = Body()
    calls, constants = body.calls, body.constants
    stack = []                    # constant value or UNKNOWN, for each operand
    frames = [(0, 0)]             # each open block's stack height at its start, results
    data = module.data

    def pop(n):
        # Below a block's base lies dead code's polymorphic stack: unknown values.
        base = frames[-1][0]
        taken = []
        for _ in range(n):
            taken.append(stack.pop() if len(stack) > base else UNKNOWN)
        return taken

    while r.pos < end:
        op = data[r.pos]
        r.pos += 1
        if op in EFFECTS:
            if op in MEMARG:
                r.uleb()
                r.uleb()
            elif op in ONE_IMMEDIATE:
                r.uleb()
            pops, pushes = EFFECTS[op]
            pop(pops)
            stack.extend([UNKNOWN] * pushes)
        elif op == 0x41:
            k = r.sleb() & 0xFFFFFFFF
            constants[k] += 1
            stack.append(k)
        elif op == 0x42:
            v = r.sleb() & 0xFFFFFFFFFFFFFFFF
            constants[v & 0xFFFFFFFF] += 1
            constants[v >> 32] += 1
            stack.append(UNKNOWN)
        elif op == 0x43:
            r.skip(4)
            stack.append(UNKNOWN)
        elif op == 0x44:
            r.skip(8)
            stack.append(UNKNOWN)
        elif op == 0x10:
            g = r.uleb()
            params, results = types[func_types[g]]
            args = pop(len(params))   # the last argument first
            first = UNKNOWN
            if g in trampolines and args and args[-1] is not UNKNOWN:
                first = args[-1]
                body.to_trampolines[first] += 1
            calls.append(('call', g, first))
            stack.extend([UNKNOWN] * len(results))
        elif op == 0x11:
            t = r.uleb()
            r.byte()
            params, results = types[t]
            pop(len(params) + 1)
            calls.append(('indirect', t, UNKNOWN))
            stack.extend([UNKNOWN] * len(results))
        elif op in (0x02, 0x03, 0x04):
            bt = r.byte()
            if bt != 0x40 and bt not in VALTYPES:
                raise WasmError('%s: a block type beyond the MVP' % module.name(f))
            if op == 0x04:
                pop(1)
            frames.append((len(stack), 0 if bt == 0x40 else 1))
        elif op == 0x05:          # else: back to the if's base
            del stack[frames[-1][0]:]
        elif op == 0x0B:          # end: the block's result, if any, is unknown
            base, results = frames.pop() if len(frames) > 1 else frames[0]
            del stack[base:]
            stack.extend([UNKNOWN] * results)
        elif op in (0x00, 0x0C, 0x0E, 0x0F):
            if op == 0x0C:
                r.uleb()
            elif op == 0x0E:
                for _ in range(r.uleb() + 1):
                    r.uleb()
            del stack[frames[-1][0]:]
        elif op == 0x0D:
            r.uleb()
            pop(1)
        else:
            raise WasmError('%s: opcode 0x%02x beyond the MVP at %d'
                            % (module.name(f), op, r.pos - 1))
    return body


def matches(patterns, module_name, base):
    full = module_name + '.' + base
    for p in patterns:
        if fnmatch.fnmatchcase(full if '.' in p else base, p):
            return True
    return False


class Graph:
    """The call graph of a module, and the functions that can be on the stack at a pause."""

    def __init__(self, module):
        self.module = module
        imported = module.imported
        nfuncs = len(module.func_types)
        name = module.name
        # The trampolines: the imported invoke_SIG and the wrappers of those
        # with 64-bit arguments (legalfunc$invoke_SIG, which call the import
        # legalimport$invoke_SIG with their own arguments).
        tramp_imports = {i for i, (_, base) in enumerate(module.imports)
                         if base.startswith('invoke_')}
        wrappers = {f for f in range(imported, nfuncs)
                    if name(f).startswith('legalfunc$invoke_')}
        trampolines = tramp_imports | wrappers
        bodies = {f: read_body(module, f, trampolines) for f in range(imported, nfuncs)}

        # A function of the table can be called through call_indirect only if
        # its index can be in a place a call_indirect reads it from: its index
        # is a constant of the data, of a global or of the code that does not
        # go straight to a trampoline (stored, passed on, kept in a local...).
        # Any such constant counts, whether it means the function or not.
        # Those whose index only ever goes to trampolines (functions called in
        # a try block: the direct calls that may throw) are called by those
        # trampolines alone.
        constants = Counter(module.data_words)
        constants.update(module.global_consts)
        to_trampolines = Counter()
        for b in bodies.values():
            constants.update(b.constants)
            to_trampolines.update(b.to_trampolines)
        self.escaping = {k for k in module.table if constants[k] > to_trampolines[k]}
        by_type = {}              # function type -> (escaping, all) table functions
        for k, f in module.table.items():
            both = by_type.setdefault(module.types[module.func_types[f]], (set(), set()))
            both[1].add(f)
            if k in self.escaping:
                both[0].add(f)

        def of_type(t, every=False):
            return by_type.get(t, (set(), set()))[1 if every else 0]

        def trampoline_targets(g, first):
            if first is not UNKNOWN:
                f = module.table.get(first)
                if f is None:
                    raise WasmError('%s calls table index %d, which is empty' % (name(g), first))
                return {f}
            # An index the code computes or keeps is one that escapes.
            base = module.imports[g][1] if g < imported else name(g)[len('legalfunc$'):]
            sig = base[len('invoke_'):]   # the result, then the parameters
            return of_type((sig[1:], '' if sig[0] == 'v' else sig[0]))

        edges = {f: set() for f in range(nfuncs)}
        tramp_targets = {g: set() for g in trampolines}
        for f, b in bodies.items():
            if f in wrappers:
                continue          # their targets are those of the calls of them
            # JavaScript hands the dynCall_SIG helpers every index given to a
            # trampoline of that signature whose import is a wrapper's.
            every = name(f).startswith('dynCall_')
            for kind, x, first in b.calls:
                if kind == 'indirect':
                    edges[f] |= of_type(module.types[x], every)
                elif x in trampolines:
                    targets = trampoline_targets(x, first)
                    edges[f] |= targets
                    tramp_targets[x] |= targets
                    if x in wrappers:
                        edges[f].add(x)
                else:
                    edges[f].add(x)
        for w in wrappers:
            for kind, x, _ in bodies[w].calls:
                if kind == 'call' and x in tramp_imports:
                    edges[w] |= tramp_targets[w]
                    tramp_targets[x] |= tramp_targets[w]
                elif kind == 'call':
                    edges[w].add(x)
                else:
                    raise WasmError('%s makes an indirect call' % name(w))
        self.edges = edges
        self.tramp_imports = tramp_imports
        self.tramp_targets = tramp_targets
        self.roots = {i for i, (m, base) in enumerate(module.imports)
                      if matches(PAUSING_IMPORTS, m, base)}

    def pausing(self):
        """Every function that can reach a pausing import, with the function
        it reaches it through."""
        callers = {f: [] for f in self.edges}
        for f, callees in self.edges.items():
            for g in callees:
                callers[g].append(f)
        reason = {r: None for r in self.roots}
        work = list(self.roots)
        while work:
            g = work.pop()
            for f in callers[g]:
                if f not in reason:
                    reason[f] = g
                    work.append(f)
        return reason


def list_entry(name):
    """A name as binaryen 108 reads it from a list split at commas and joined
    again while brackets are open: a pattern where that would cut it."""
    depth = 0
    parts = name.split(',')
    for i, part in enumerate(parts):
        depth += sum(c in '(<[{' for c in part) - sum(c in ')>]}' for c in part)
        if depth == 0 and i < len(parts) - 1:
            break
    else:
        if depth == 0:
            return name
    return ''.join('*' if c in '()<>[]{},' else c for c in name)


def main(argv):
    report = '--report' in argv
    args = [a for a in argv[1:] if a != '--report']
    if len(args) != 3:
        sys.stderr.write(__doc__)
        return 2
    wasm, only_path, imports_path = args
    try:
        with open(wasm, 'rb') as fh:
            module = Module(fh.read())
        graph = Graph(module)
    except (OSError, WasmError) as e:
        sys.stderr.write('%s: %s\n' % (wasm, e))
        return 1
    reason = graph.pausing()
    instrumented = sorted(f for f in reason if f >= module.imported)
    trampolines = sorted({module.imports[g][1] for g in graph.tramp_imports
                          if graph.tramp_targets[g] & reason.keys()})
    names = [module.name(f) for f in instrumented]
    if any('\n' in n for n in names) or len(set(names)) != len(names):
        sys.stderr.write('%s: the function names are not one a line and unique\n' % wasm)
        return 1
    for path, text in ((only_path, ','.join(list_entry(n) for n in names) + '\n'),
                       (imports_path, ''.join(n + '\n' for n in trampolines))):
        tmp = path + '.tmp'
        with open(tmp, 'w', encoding='utf-8') as fh:
            fh.write(text)
        os.replace(tmp, path)
    if report:
        defined = len(module.func_types) - module.imported
        print('%d of %d functions can be on the stack at a pause (%d of the %d in the table'
              ' can be called indirectly); %d trampolines can pause: %s'
              % (len(instrumented), defined, len(graph.escaping), len(module.table),
                 len(trampolines), ' '.join(trampolines)))
        for f in module.exports:
            if f in reason:
                chain = [f]
                while reason[chain[-1]] is not None:
                    chain.append(reason[chain[-1]])
                print('  ' + ' -> '.join(module.name(g) for g in chain))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
