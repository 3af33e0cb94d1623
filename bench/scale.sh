#!/bin/bash
# How the analysis and the start-up scale: one big log, a hundred middling ones and a thousand
# small ones of the same member's year of calls, about 100 MB each, all generated from one world
# (genlog --world 1 --short --sections: boards that recur in every log, articles shown again in
# the next log, about 3,000 short articles per MB, mail and free-board visits). For each set it
# prints, measured in the same run with the commands taken in turns:
#   - `revuva --list LOGS > file` against `LC_ALL=C grep -c 'Message  #' LOGS > file` (grep stops
#     at the first match when its output is /dev/null) and `cat LOGS > /dev/null`, as ratios of
#     the best wall-clock times; the same again with every command pinned to one CPU (taskset),
#     with the ratio of the medians of the rounds beside it, and pinned `--list` once more with
#     its output thrown away (/dev/null), for the share of writing the listing into the file;
#   - the time per MB on one CPU against that of the one big log;
#   - the start-up to the board menu against `--list` of the same logs: in a tmux that is already
#     running, as in a member's terminal, from asking for a window running revuva until the
#     pane shows the menu's title (a control-mode client watches the pane's output and captures
#     the pane whenever some came, so no polling interval is counted); and, as a second figure,
#     from starting a tmux session of its own, with tmux alone showing a text for comparison;
#   - with RESUME=1, the start-up in the running tmux again with a resume file in place (every
#     article of the listing on its line, two in three read, one in seven marked), against the
#     start-up without it;
#   - the peak resident memory of `--list` (/usr/bin/time) per listed article (`A` lines);
#   - with IDLE=N, pinned `--list` and grep again, each after N seconds of nothing, as a member's
#     first start of the day finds the machine (on a VM whose host takes back free memory, the
#     fresh pages a run takes then cost more: see HACKING).
# Nothing is asserted: the figures are for reading.
#
#   [SCALE=1] [ROUNDS=3] bench/scale.sh [BUILD_DIR]
#
# BUILD_DIR holds revuva and genlog (default: build-bench, configured as Release and built when
# missing). The sizes come from the environment (SCALE=0.1 gives a quick run of about 10 MB a set):
#   BIG_MB      the one big log, in MB                      (default 100 x SCALE)
#   MID_LOGS    the middling logs, of MID_KB KB each        (default 100 x SCALE, 1024)
#   SMALL_LOGS  the small logs, of SMALL_KB KB each         (default 1000 x SCALE, 100)
#   SETS        which of big, mid, small to run             (default all three)
#   ROUNDS      rounds of each timing; the best is kept     (default 3)
#   STARTUP_TIMEOUT  seconds to wait for the board menu     (default 300)
#   PIN_CPU     the CPU of the pinned runs                  (default 0)
#   IDLE        seconds of nothing before each run of the idle figures (default 0: not taken)
#   RESUME      1: the start-up with a resume file too          (default 0)
#   BENCH_DIR   where the logs are written                  (default a temporary directory)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench}
if [ ! -x "$BUILD/revuva" ] || [ ! -x "$BUILD/genlog" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DREVUVA_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j4 --target revuva genlog >/dev/null
fi
BUILD=$(cd "$BUILD" && pwd)
for tool in tmux taskset python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "scale.sh needs $tool (apt-get install tmux util-linux python3 time)" >&2; exit 2; }
done

SCALE=${SCALE:-1}
count() { awk -v x="$1" -v s="$SCALE" 'BEGIN { n = int(x * s + 0.5); print (n < 1 ? 1 : n) }'; }
BIG_MB=${BIG_MB:-$(count 100)}
MID_LOGS=${MID_LOGS:-$(count 100)}
MID_KB=${MID_KB:-1024}
SMALL_LOGS=${SMALL_LOGS:-$(count 1000)}
SMALL_KB=${SMALL_KB:-100}
SETS=${SETS:-big mid small}
GENOPTS=(--world 1 --short --sections)

if [ -n "${BENCH_DIR:-}" ]; then
  DATA=$BENCH_DIR
  mkdir -p "$DATA"
else
  DATA=$(mktemp -d /tmp/revuva-scale.XXXXXX)
  trap 'rm -rf "$DATA"' EXIT
fi

# One directory per set; logs of the world follow each other (--log K), as a year of calls would.
for set in $SETS; do
  dir=$DATA/$set
  rm -rf "$dir"
  mkdir -p "$dir"
  case $set in
    big) "$BUILD/genlog" "${GENOPTS[@]}" --log 0 --size "${BIG_MB}M" >"$dir/call0000.log" ;;
    mid | small)
      if [ "$set" = mid ]; then n=$MID_LOGS kb=$MID_KB; else n=$SMALL_LOGS kb=$SMALL_KB; fi
      for ((k = 0; k < n; k++)); do
        "$BUILD/genlog" "${GENOPTS[@]}" --log "$k" --size "${kb}K" >"$(printf '%s/call%04d.log' "$dir" "$k")"
      done
      ;;
    *) echo "unknown set $set (big, mid, small)" >&2; exit 2 ;;
  esac
done

export LANG=C.UTF-8 LC_ALL=C.UTF-8
python3 - "$BUILD/revuva" "$DATA" "${ROUNDS:-3}" "${STARTUP_TIMEOUT:-300}" "${PIN_CPU:-0}" "${IDLE:-0}" "${RESUME:-0}" $SETS <<'EOF'
import glob, os, re, select, shutil, statistics, subprocess, sys, time
revuva, data, rounds, timeout, cpu = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
idle = float(sys.argv[6])
with_resume = sys.argv[7] == "1"
sets = sys.argv[8:]
MENU = "ボード選択メニュー"  # the title of the board menu
sock = "revuva-scale-%d" % os.getpid()
env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
genv = dict(os.environ, LC_ALL="C")

def timed(cmd, out, e=env, pinned=False):
    if pinned:
        cmd = ["taskset", "-c", cpu] + cmd
    # Opened before the clock starts: emptying the last run's output (tens of MB of page cache for
    # a listing) is no part of the command's time.
    with open(out, "wb") as f:
        t0 = time.perf_counter()
        rc = subprocess.run(cmd, stdout=f, stderr=subprocess.DEVNULL, env=e).returncode
        t = time.perf_counter() - t0
    if rc not in (0, 1):  # grep -c gives 1 when nothing matched
        sys.exit("failed (%d): %s" % (rc, " ".join(cmd[:4])))
    return t

sessions = 0
def tmux(*args, **kw):
    return subprocess.run(["tmux", "-u", "-L", "%s-%d" % (sock, sessions)] + list(args), env=env, **kw)

def until_shown(script, cwd):
    """Seconds from starting a tmux session running script until the board menu's title shows."""
    global sessions
    sessions += 1  # a server of its own each time: one that is ending cannot take a new session
    t0 = time.perf_counter()
    tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "scale", "-c", cwd, "bash " + script, check=True)
    try:
        while time.perf_counter() - t0 < timeout:
            p = tmux("capture-pane", "-p", "-t", "scale", capture_output=True, text=True)
            if p.returncode != 0:
                return None  # the command ended before showing the menu
            if MENU in p.stdout:
                return time.perf_counter() - t0
            time.sleep(0.005)
        return float("inf")
    finally:
        tmux("kill-server", stderr=subprocess.DEVNULL)

class RunningTmux:
    """A tmux server kept running, and a control-mode client of it.

    The client hears every pane's output as it comes (%output), so the menu is looked for
    (capture-pane, through the same client) as soon as something was drawn: no polling interval
    and no tmux client started per look are counted in the start-up."""
    def __init__(self, cwd):
        self.tmux = ["tmux", "-u", "-L", "%s-running" % sock]
        subprocess.run(self.tmux + ["-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                                    "-s", "scale", "-c", cwd, "exec sleep 3600"], env=env, check=True)
        self.client = subprocess.Popen(self.tmux + ["-C", "attach", "-t", "scale"], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, env=env)
        self.pending = b""
        self.command("display-message -p ready")  # the client is attached and answers

    def send(self, line):
        self.client.stdin.write(line.encode() + b"\n")
        self.client.stdin.flush()

    def lines(self, until):
        """The client's lines as they come, until the clock passes until (then None)."""
        fd = self.client.stdout.fileno()
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                yield line
            left = until - time.perf_counter()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                yield None
                return
            data = os.read(fd, 1 << 16)
            if not data:
                sys.exit("the tmux control client ended")
            self.pending += data

    def command(self, line, until=None):
        """Sends a command and gives the lines of its reply (between %begin and %end)."""
        self.send(line)
        reply, inside = [], False
        for got in self.lines(until or time.perf_counter() + 30):
            if got is None:
                sys.exit("tmux did not answer: " + line)
            if got.startswith(b"%begin") and got.endswith(b" 1"):  # a reply to this client's command
                inside = True
            elif got.startswith((b"%end", b"%error")) and inside:
                return reply
            elif inside:
                reply.append(got)

    def until_shown(self, script):
        """Seconds from asking for a window running script until its pane shows the menu's title."""
        t0 = time.perf_counter()
        until = t0 + timeout
        pane = self.command("new-window -P -F '#{pane_id}' 'exec bash %s'" % script, until)[0].decode()
        menu = MENU.encode()
        try:
            while True:
                shown = b"\n".join(self.command("capture-pane -p -t %s" % pane, until))
                if menu in shown:
                    return time.perf_counter() - t0
                # Nothing more to look at until the pane draws again (or ends: no menu then).
                for got in self.lines(until):
                    if got is None:
                        return float("inf")
                    if got.startswith(b"%output " + pane.encode() + b" "):
                        break
                    if got.startswith(b"%window-close") or got.startswith(b"%unlinked-window-close"):
                        return None
        finally:
            self.command("kill-window -t %s" % pane)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], env=env, stderr=subprocess.DEVNULL)
        self.client.wait()

RESUME_NAME = "(__)\uff61zZ.\uff61zZ"
BOUNDARY = "●●●●●●●●●●ボード境界●●●●●●●●●●".encode("cp932")

def listed_bytes(field):
    """A text field of the listing back in Shift-JIS (its escapes undone)."""
    out, i = bytearray(), 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            c = field[i + 1]
            if c == "x":
                out.append(int(field[i + 2:i + 4], 16))
                i += 4
                continue
            out += {"\\": b"\\", "t": b"\t", "n": b"\n", "r": b"\r"}[c]
            i += 2
            continue
        out += field[i].encode("cp932", "replace")
        i += 1
    return bytes(out)

def write_resume(listing, path):
    """A resume file as X writes it, from a listing: each board's articles in number order."""
    boards = []
    with open(listing, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "B":
                boards.append((listed_bytes(fields[1]), []))
            elif fields[0] == "A":
                boards[-1][1].append((int(fields[1]), int(fields[3], 16)))
    lines = ["レジューム実行日時＝126/12/21,12:00:00".encode("cp932"), b"", b""]
    for name, articles in boards:
        if not articles:
            continue
        lines += [BOUNDARY, name]
        for k, (number, flags) in enumerate(sorted(articles, key=lambda a: a[0])):
            flags |= (0x0001 if k % 3 else 0) | (0x0004 if k % 7 == 0 else 0)
            lines.append(b"%d,%04x" % (number, flags & ~0x0018))
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines) + b"\r\n")

results = {}
load = os.getloadavg()[0]  # other work on the machine makes the figures noisier
for name in sets:
    d = os.path.join(data, name)
    logs = sorted(glob.glob(os.path.join(d, "*.log")))
    size = sum(os.path.getsize(f) for f in logs)
    listing, grep_out = os.path.join(d, "list.out"), os.path.join(d, "grep.out")
    run_sh, alone_sh = os.path.join(d, "run.sh"), os.path.join(d, "alone.sh")
    with open(run_sh, "w") as f:
        f.write("exec %s %s\n" % (revuva, " ".join(logs)))
    with open(alone_sh, "w") as f:
        f.write("printf '［%s］\\n'; exec sleep 600\n" % MENU)
    subprocess.run(["cat"] + logs, stdout=subprocess.DEVNULL)  # into the page cache for all
    cmds = {
        "cat": (["cat"] + logs, os.devnull, env),
        "grep": (["grep", "-c", "Message  #"] + logs, grep_out, genv),
        "list": ([revuva, "--list"] + logs, listing, env),
    }
    best, every = {}, {}
    def keep(key, t):
        if t is not None:
            every.setdefault(key, []).append(t)
        if t is not None and (key not in best or t < best[key]):
            best[key] = t
    running = RunningTmux(d)
    for _ in range(rounds):
        for pinned in (False, True):
            for key, (cmd, out, e) in cmds.items():
                keep(key + ("1" if pinned else ""), timed(cmd, out, e, pinned))
            if pinned:
                # The same listing thrown away: what writing its tens of MB into a file costs
                # (grep writes a line).
                keep("list_null1", timed(cmds["list"][0], os.devnull, env, pinned))
        up = running.until_shown(run_sh)
        if up is None:
            sys.exit("revuva ended before showing the board menu on the %s set" % name)
        keep("running", up)
        keep("list_s", timed(cmds["list"][0], listing))  # --list right beside the start-ups
        keep("alone", until_shown(alone_sh, d))
        up = until_shown(run_sh, d)
        if up is None:
            sys.exit("revuva ended before showing the board menu on the %s set" % name)
        keep("startup", up)
        if with_resume:
            resume_dir = os.path.join(d, "resumed")
            resume_sh = os.path.join(d, "resume.sh")
            if not os.path.isdir(resume_dir):
                os.mkdir(resume_dir)
                write_resume(listing, os.path.join(d, "resume.file"))
                with open(resume_sh, "w") as f:
                    f.write("cd %s && exec %s %s\n" % (resume_dir, revuva, " ".join(logs)))
            shutil.copyfile(os.path.join(d, "resume.file"), os.path.join(resume_dir, RESUME_NAME))
            up = running.until_shown(resume_sh)
            if up is None or os.path.exists(os.path.join(resume_dir, RESUME_NAME)):
                sys.exit("the resume file was not taken on the %s set" % name)
            keep("resumed", up)
            keep("running_again", running.until_shown(run_sh))  # beside it, without the file
    running.close()
    if idle > 0:
        for _ in range(rounds):
            for key in ("grep", "list"):
                time.sleep(idle)
                cmd, out, e = cmds[key]
                keep(key + "_idle", timed(cmd, out, e, pinned=True))
    with open(listing, "rb") as f:
        articles = sum(1 for line in f if line.startswith(b"A\t"))
    p = subprocess.run(["/usr/bin/time", "-v", revuva, "--list"] + logs, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, env=env, text=True, errors="replace")
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1)) * 1024
    results[name] = dict(best, logs=len(logs), mb=size / 2**20, articles=articles, peak=peak)
    if with_resume:
        results[name]["resume_mb"] = os.path.getsize(os.path.join(d, "resume.file")) / 2**20
    # The middle of the rounds too: this machine's speed moves.
    for key in ("list1", "grep1", "list_null1", "list_idle", "grep_idle"):
        if key in every:
            results[name][key + "_median"] = statistics.median(every[key])

titles = {"big": "1 big log", "mid": "%d logs", "small": "%d logs"}
head = []
for name in sets:
    r = results[name]
    t = titles[name] % r["logs"] if "%" in titles[name] else titles[name]
    head.append("%s of %.0f KB" % (t, r["mb"] * 1024 / r["logs"]) if name != "big" else "%s of %.0f MB" % (t, r["mb"]))
W = 22
def row(label, cell):
    print(("%-34s" % label) + "".join(("%" + str(W) + "s") % cell(results[n]) for n in sets))
def sec(key):
    return lambda r: "%.3f s" % r[key] if key in r and r[key] != float("inf") else "> %.0f s" % timeout
def ratio(a, b):
    return lambda r: "%.2fx" % (r[a] / r[b]) if r.get(a, float("inf")) != float("inf") else "-"
base = results.get("big")
print()
print("revuva --list and start-up, best of %d rounds (same run, commands in turns); %d CPUs, load %.1f at the start"
      % (rounds, os.cpu_count(), load))
print(("%-34s" % "") + "".join(("%" + str(W) + "s") % h for h in head))
row("logs, MB in all", lambda r: "%d, %.1f MB" % (r["logs"], r["mb"]))
row("articles listed", lambda r: "%d" % r["articles"])
print("threads allowed")
row("  cat > /dev/null", sec("cat"))
row("  grep -c 'Message  #' > file", sec("grep"))
row("  revuva --list > file", sec("list"))
row("  --list / grep -c", ratio("list", "grep"))
row("  --list / cat", ratio("list", "cat"))
print("pinned to CPU %s" % cpu)
row("  cat > /dev/null", sec("cat1"))
row("  grep -c 'Message  #' > file", sec("grep1"))
row("  revuva --list > file", sec("list1"))
row("  --list / grep -c", ratio("list1", "grep1"))
row("  the same, medians of the rounds", ratio("list1_median", "grep1_median"))
row("  --list / cat", ratio("list1", "cat1"))
row("  revuva --list > /dev/null", sec("list_null1"))
row("  the same / grep -c", ratio("list_null1", "grep1"))
row("  writing the listing, of --list",
    lambda r: "%.0f%%" % (100 * (r["list1_median"] - r["list_null1_median"]) / r["list1_median"]) if "list_null1_median" in r else "-")
row("  --list ms per MB", lambda r: "%.1f ms" % (r["list1"] * 1000 / r["mb"]))
if base:
    row("  per MB / the one big log", lambda r: "%.2fx" % ((r["list1"] / r["mb"]) / (base["list1"] / base["mb"])))
if idle > 0:
    print("pinned to CPU %s, each run after %g s of nothing" % (cpu, idle))
    row("  grep -c 'Message  #' > file", sec("grep_idle"))
    row("  revuva --list > file", sec("list_idle"))
    row("  --list / grep -c", ratio("list_idle", "grep_idle"))
    row("  the same, medians of the rounds", ratio("list_idle_median", "grep_idle_median"))
    row("  --list idle / back to back", ratio("list_idle", "list1"))
print("start-up to the board menu (80x25)")
row("  revuva --list > file", sec("list_s"))
row("  in a running tmux", sec("running"))
row("  in a running tmux / --list", ratio("running", "list_s"))
if with_resume:
    row("  resume file", lambda r: "%.1f MB" % r["resume_mb"])
    row("  in a running tmux, resume file", sec("resumed"))
    row("  the same, without it (beside)", sec("running_again"))
    row("  with a resume file / without", ratio("resumed", "running_again"))
row("  with a tmux session of its own", sec("startup"))
row("  tmux alone showing a text", sec("alone"))
row("  with its own tmux / --list", ratio("startup", "list_s"))
# What tmux itself takes to start a session and show a text, taken off the start-up.
row("  (own tmux - tmux alone) / --list",
    lambda r: "%.2fx" % ((r["startup"] - r["alone"]) / r["list_s"]) if r.get("startup", float("inf")) != float("inf") and "alone" in r else "-")
print("memory of revuva --list")
row("  peak resident", lambda r: "%.1f MB" % (r["peak"] / 2**20))
row("  bytes per listed article", lambda r: "%.0f B" % (r["peak"] / max(r["articles"], 1)))
row("  beyond 16 MB, per article", lambda r: "%.0f B" % (max(r["peak"] - 16 * 2**20, 0) / max(r["articles"], 1)))
EOF
