#!/usr/bin/env python3
# The CPU of a wine run of ZADIRI.EXE by stage, from perf samples with user
# stacks (perf record --call-graph dwarf): perf cannot unwind the program's
# PE frames, so each sample's stack is scanned for words inside the
# program's code, taken as return addresses and named by the program's
# symbols. A stale word can name a function that is not running; the stages
# are therefore told by the outer routines of each job (a load task, a save
# task, an apply's row loop), which are on the stack for the whole job.
#   stackprofile.py PICTURES RATE LABEL EXE DATA [LABEL EXE DATA ...]
# prints CPU milliseconds a picture by stage, one column a label (the median
# of that label's runs), then the leaf functions of the last run of each.
import bisect, collections, re, statistics, struct, subprocess, sys

STAGES = [
    ('open (load task)', ['LoadImageTask(TaskRecord*)']),
    ('save (save task)', ['SaveImageTask(TaskRecord*)', 'ImportLibSaveFile(TaskRecord*)']),
    ('Unsharp apply', ['ApplyEffectRows(HWND__*, PixelRect const*, unsigned int, EffectRun const&, ApplyBuffer const*)']),
    ('colour apply', ['RunRows(ApplySetup&, PixelRect const*, RowSource const&)']),
    ('rest of the queue', ['QueueExecute(TaskRecord*)']),
    ('interface thread', ['WinMainCRTStartup']),
]
OTHER = 'start-up, exit and the rest'


def symbols(exe):
    out = subprocess.run(['x86_64-w64-mingw32-nm', '-C', '--defined-only', exe], capture_output=True, text=True).stdout
    syms = sorted((int(p[0], 16), p[2]) for p in (l.split(' ', 2) for l in out.splitlines())
                  if len(p) == 3 and p[1] in 'tT')
    return [a for a, _ in syms], [n for _, n in syms]


SAMPLE = re.compile(r'^\d+ (0x[0-9a-f]+) \[0x[0-9a-f]+\]: PERF_RECORD_SAMPLE\(IP, 0x\d\): (\d+)/\d+: (0x[0-9a-f]+)')
USTACK = re.compile(r'ustack: size (\d+), offset (0x[0-9a-f]+)')
MMAP = re.compile(r'PERF_RECORD_MMAP2? (\d+)/\d+: \[.*\]: \S+ (.*)$')


def profile(exe, data):
    addrs, names = symbols(exe)
    lo, hi = addrs[0], addrs[-1] + 0x10000
    name = lambda a: names[bisect.bisect_right(addrs, a) - 1]
    raw = open(data, 'rb').read()
    dump = subprocess.Popen(['perf', 'report', '-i', data, '-D'], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    stages, leaves = collections.Counter(), collections.Counter()
    pid, current = None, None
    for line in dump.stdout:
        m = MMAP.search(line)
        if m:
            if m.group(2).strip().upper().endswith('ZADIRI.EXE'):
                pid = m.group(1)
            continue
        m = SAMPLE.search(line)
        if m:
            current = (int(m.group(1), 16), m.group(2), int(m.group(3), 16))
            continue
        m = USTACK.search(line)
        if not m or not current:
            continue
        at, sample_pid, ip = current
        current = None
        if pid is None or sample_pid != pid:
            continue
        # The stack's bytes follow the size word the offset points at.
        start, size = at + int(m.group(2), 16) + 8, int(m.group(1))
        words = struct.unpack_from('<%dQ' % (size // 8), raw, start) if size else ()
        frames = [name(w) for w in words if lo <= w < hi]
        leaf = name(ip) if lo <= ip < hi else '(system) under ' + (frames[0] if frames else 'no program frame')
        leaves[leaf] += 1
        seen = set(frames)
        stages[next((s for s, keys in STAGES if any(k in seen for k in keys)), OTHER)] += 1
    return stages, leaves


def main():
    pictures, rate = float(sys.argv[1]), float(sys.argv[2])
    runs = collections.OrderedDict()
    leaves = {}
    args = sys.argv[3:]
    for i in range(0, len(args), 3):
        label, exe, data = args[i:i + 3]
        stages, leaves[label] = profile(exe, data)
        runs.setdefault(label, []).append(stages)
    scale = 1000.0 / rate / pictures
    labels = list(runs)
    print('   CPU ms a picture (median of %s)' % ', '.join('%d %s run(s)' % (len(runs[l]), l) for l in labels))
    print('   %-30s' % 'stage' + ''.join('%12s' % l for l in labels))
    for stage in [s for s, _ in STAGES] + [OTHER, 'all']:
        cells = []
        for l in labels:
            values = [sum(r.values()) if stage == 'all' else r[stage] for r in runs[l]]
            cells.append('%12.0f' % (statistics.median(values) * scale))
        print('   %-30s' % stage + ''.join(cells))
    for l in labels:
        print('   where %s spends its CPU (leaf functions, last run, ms a picture):' % l)
        for f, n in leaves[l].most_common(12):
            print('   %8.1f  %s' % (n * scale, f[:110]))


main()
