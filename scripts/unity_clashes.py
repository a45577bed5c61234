#!/usr/bin/env python3
"""Lists what a unity build could bind silently across the files of one target.

In a unity build the files of a target are compiled as one translation unit, so every file's
anonymous namespace becomes one namespace: two files' internal functions of the same name become
overloads of each other, and a call may pick the other file's one without a word. The same holds
for file-scope `using namespace` and for macros a .cpp defines. Same names with the same signature
fail to compile, which is loud; this lists the quiet cases for a person to judge.

Usage: scripts/unity_clashes.py BUILD_DIR   (a configured build folder; the first run asks
       CMake for its code model there). Files kept out of the unity build
       (SKIP_UNITY_BUILD_INCLUSION) are left out.
"""
import json
import os
import re
import subprocess
import sys
from collections import defaultdict

KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof",
            "static_assert", "noexcept", "requires"}


def strip(text):
    """Drops comments, string and char literals; keeps preprocessor lines apart."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
            else:
                out.append(c)
                i += 1
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append('""' if c == '"' else "' '")
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def split_preprocessor(text):
    code, defines = [], []
    lines = text.replace("\\\n", " ").split("\n")
    for line in lines:
        s = line.strip()
        if s.startswith("#"):
            m = re.match(r"#\s*define\s+(\w+)", s)
            if m:
                defines.append(m.group(1))
            m = re.match(r"#\s*undef\s+(\w+)", s)
            if m and m.group(1) in defines:
                defines.remove(m.group(1))
            code.append("")
        else:
            code.append(line)
    return "\n".join(code), defines


def function_name(head):
    h = head.strip()
    h = re.sub(r"->[^()]*$", "", h).strip()
    h = re.sub(r"\b(const|noexcept|override|final|mutable)\s*$", "", h).strip()
    h = re.sub(r"\b(const|noexcept|override|final|mutable)\s*$", "", h).strip()
    if not h.endswith(")") or "=" in h.split("(")[0]:
        return None
    depth = 0
    for k in range(len(h) - 1, -1, -1):
        if h[k] == ")":
            depth += 1
        elif h[k] == "(":
            depth -= 1
            if depth == 0:
                before = h[:k].rstrip()
                m = re.search(r"(operator\s*[^\s\w]+|[\w:~]+)$", before)
                if not m:
                    return None
                name = m.group(1)
                if name in KEYWORDS or not before[:m.start()].strip():
                    return None
                return name
    return None


def scan(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    code, defines = split_preprocessor(strip(text))
    internal = []   # (namespace path, name, head)
    public = []     # free functions declared or defined outside an anonymous namespace
    usings = []
    stack = []      # entries: ("anon"|"ns"|"class"|"other", name)
    head_start = 0
    for m in re.finditer(r"[{};]", code):
        ch = m.group(0)
        head = code[head_start:m.start()]
        in_ns = all(kind in ("anon", "ns") for kind, _ in stack)
        if ch == ";":
            if in_ns:
                u = re.search(r"\busing\s+namespace\s+([\w:]+)\s*$", head)
                d = re.search(r"\busing\s+([\w:]+)::(\w+)\s*$", head)
                if u:
                    usings.append((tuple(n for k, n in stack if k == "ns"), u.group(1)))
                elif d:
                    usings.append((tuple(n for k, n in stack if k == "ns"), d.group(1) + "::" + d.group(2) + "="))
                elif not any(k == "anon" for k, _ in stack) and not re.search(r"(^|\s)static\s", head):
                    fn = function_name(" ".join(head.split()))
                    if fn and "::" not in fn:
                        public.append((tuple(n for k, n in stack if k == "ns"), fn, " ".join(head.split())))
        elif ch == "{":
            h = " ".join(head.split())
            kind = "other"
            if re.search(r"(^|\s)(inline\s+)?namespace$", h):
                kind, name = "anon", ""
            elif re.search(r"(^|\s)namespace\s+([\w:]+)$", h):
                kind, name = "ns", re.search(r"namespace\s+([\w:]+)$", h).group(1)
            elif re.match(r'extern\s+""$', h):
                kind, name = "ns", ""
            elif re.search(r"\b(class|struct|union|enum)\b", h) and "(" not in h:
                kind, name = "class", ""
            else:
                name = ""
                if in_ns:
                    fn = function_name(h)
                    if fn and "::" not in fn:
                        anon = any(k == "anon" for k, _ in stack)
                        ns = tuple(n for k, n in stack if k == "ns")
                        if anon or re.search(r"(^|\s)static\s", h):
                            internal.append((ns, fn, h))
                        else:
                            public.append((ns, fn, h))
            stack.append((kind, name if kind == "ns" else ""))
        else:
            if stack:
                stack.pop()
        head_start = m.end()
    return internal, usings, defines, public


def targets(build):
    reply = os.path.join(build, ".cmake/api/v1/reply")
    if not os.path.isdir(reply):
        query = os.path.join(build, ".cmake/api/v1/query")
        os.makedirs(query, exist_ok=True)
        open(os.path.join(query, "codemodel-v2"), "w").close()
        subprocess.run(["cmake", build], check=True, stdout=subprocess.DEVNULL)
    index = max((f for f in os.listdir(reply) if f.startswith("codemodel-v2")),
                key=lambda f: os.path.getmtime(os.path.join(reply, f)))
    model = json.load(open(os.path.join(reply, index)))
    for cfg in model["configurations"]:
        for t in cfg["targets"]:
            data = json.load(open(os.path.join(reply, t["jsonFile"])))
            src_root = data["paths"]["source"]
            files = []
            for s in data.get("sources", []):
                p = s["path"]
                # In a unity build the files a unity source includes have no compile group.
                if s.get("isGenerated") or not p.endswith(".cpp"):
                    continue
                files.append(p if os.path.isabs(p) else os.path.join(model["paths"]["source"], p))
            yield t["name"], files, build


def unity_members(build):
    """Source files that the generated unity sources include, per target folder."""
    members = set()
    for root, _, names in os.walk(build):
        if os.path.basename(root) != "Unity":
            continue
        for n in names:
            if not n.endswith((".cxx", ".cpp")):
                continue
            for line in open(os.path.join(root, n), encoding="utf-8"):
                m = re.match(r'#include "(.+)"', line.strip())
                if m:
                    members.add(os.path.realpath(m.group(1)))
    return members


def norm(ns):
    return "::".join(ns)


def main():
    build = sys.argv[1]
    members = unity_members(build)
    # Free functions the project's headers declare, by namespace.
    declared = defaultdict(list)
    for top in ("src", "tests", "tools", "bench"):
        for root, _, names in os.walk(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", top)):
            for n in names:
                if n.endswith(".h"):
                    path = os.path.normpath(os.path.join(root, n))
                    for ns, fn, h in scan(path)[3]:
                        declared[(norm(ns), fn)].append((path, h))
    for name, files, _ in targets(build):
        files = [f for f in files if os.path.realpath(f) in members] if members else files
        if len(files) < 2:
            continue
        scans = {f: scan(f) for f in files}
        # What each file's using-declarations and using-directives make visible, by namespace:
        # in a unity source it stays visible to the files after it.
        brought = defaultdict(list)
        usings, defines = [], defaultdict(list)
        for f, (_, us, ds, _) in scans.items():
            for ns, u in us:
                at = norm(ns)
                usings.append((f, at, u))
                if u.endswith("="):
                    brought[(at, u[:-1].split("::")[-1])].append((f, "using " + u[:-1]))
                else:
                    for (dns, fn), where in declared.items():
                        if dns in (u, at + "::" + u) or dns.endswith("::" + u):
                            brought[(at, fn)].append((f, "using namespace " + u))
            for d in ds:
                defines[d].append(f)
            # A free function a .cpp defines outside an anonymous namespace.
            for ns, fn, h in scans[f][3]:
                brought[(norm(ns), fn)].append((f, h))
        report = []
        internal = defaultdict(list)
        for f, (ins, _, _, _) in scans.items():
            for ns, fn, h in ins:
                internal[(norm(ns), fn)].append((f, h))
        for key, where in sorted(internal.items()):
            owners = {f for f, _ in where}
            # The same name in the namespace itself or one around it: a call from a file that
            # meant the outer one may find this one first.
            ns, fn = key
            parts = ns.split("::") if ns else []
            outer = [("::".join(parts[:i]), fn) for i in range(len(parts), -1, -1)]
            others = [(f, h) for k in outer for f, h in brought.get(k, []) if f not in owners]
            headers = [w for k in outer for w in declared.get(k, [])]
            if len(owners) > 1 or others or headers:
                report.append((key, where + others + headers))
        if not (report or defines or any(not u.endswith("=") for _, _, u in usings)):
            continue
        print(f"== {name}")
        for (ns, fn), where in report:
            print(f"  internal function {ns + '::' if ns else ''}{fn}, same name elsewhere:")
            for f, h in where:
                print(f"    {os.path.relpath(f)}: {h[:150]}")
        # A using-declaration only matters where it meets an internal name (above); a directive
        # brings whole namespaces, types and variables too.
        for f, at, u in usings:
            if not u.endswith("="):
                print(f"  using namespace {u} at {at or 'file'} scope: {os.path.relpath(f)}")
        for d, fs in sorted(defines.items()):
            print(f"  macro {d}: {', '.join(os.path.relpath(f) for f in fs)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
