#!/usr/bin/python3
"""Runs Debian's /usr/bin/orca unchanged but for its one-per-user rule.

That script refuses to start while another process of the user is called
"orca" and names itself so. A test's Orca has its own display, buses and
speech server, so neither the user's own screen reader nor a test running
beside it in parallel is another instance of it: this one keeps the name
python3 and skips that check.
"""

import sys

ORCA = "/usr/bin/orca"

with open(ORCA, encoding="utf-8") as source:
    code = compile(source.read(), ORCA, "exec")
script = {"__name__": "orca_beside_others", "__file__": ORCA}
exec(code, script)
if not callable(script.get("main")) or "otherOrcas" not in script:
    sys.exit(f"{ORCA} is not the Orca 43 launcher this test knows")
script["otherOrcas"] = lambda: []
script["setProcessName"] = lambda name: False
sys.argv[0] = ORCA
sys.exit(script["main"]())
