"""The schedule of scripts/soak: what each server and peer does when, and what it means.

Times are seconds from the start of the world (soak_world.py). Every entry is up at first,
then down for DOWN seconds from PHASE on, and again every PERIOD seconds: web servers up
3 minutes and down 2, gateway peers up 2.5 minutes and down 1.5, with staggered phases so
that the first failure comes after the gateway monitor's 65 s grace period and the entries
do not fail together.

A web server's kind says how it answers while up and while down; "counts_up" says how the
monitor must judge each: it counts any whole answer with content as up, an error page
included, and anything else (refused, no answer in 5 s, a body not complete in 5 s, an
empty body) as a failure.
"""

SERVERS = 8
GATEWAYS = 8
WEB_PERIOD_S, WEB_DOWN_S = 300, 120
GATE_PERIOD_S, GATE_DOWN_S = 240, 90
SCRAPE_S = 15
# Reset Alarms is pressed at these seconds and every RESET_EVERY_S after.
FIRST_RESET_S, RESET_EVERY_S = 200, 210
# The wall clock of --clock-jumps: set back an hour at a third of the run, then forward a
# day at two thirds (offsets from the real time).
CLOCK_STEPS = ((1 / 3, -3600), (2 / 3, -3600 + 86400))

WEB_KINDS = [
    {"name": "plain, refuses while down", "refuses": True,
     "up": {}, "down": {}, "counts_up": {"up": True, "down": False}},
    {"name": "plain, refuses while down", "refuses": True,
     "up": {}, "down": {}, "counts_up": {"up": True, "down": False}},
    {"name": "slow (1.5 s), refuses while down", "refuses": True,
     "up": {"delay": 1.5}, "down": {}, "counts_up": {"up": True, "down": False}},
    {"name": "slow (3 s), silent past the 5 s limit while down", "refuses": False,
     "up": {"delay": 3.0}, "down": {"hang": 30.0},
     "counts_up": {"up": True, "down": False}},
    {"name": "trickles its body over 2 s, over 8 s (past the limit) while down",
     "refuses": False, "up": {"trickle": (2.0, 20)}, "down": {"trickle": (8.0, 20)},
     "counts_up": {"up": True, "down": False}},
    {"name": "HTTP 500 with a page while down (content: counts as up)", "refuses": False,
     "up": {}, "down": {"status": 500}, "counts_up": {"up": True, "down": True}},
    {"name": "an empty 200 while down", "refuses": False,
     "up": {}, "down": {"empty": True}, "counts_up": {"up": True, "down": False}},
    {"name": "slow (3.5 s), HTTP 503 with no body while down", "refuses": False,
     "up": {"delay": 3.5}, "down": {"status": 503, "empty": True},
     "counts_up": {"up": True, "down": False}},
]


def entry(phase, period, down, until):
    return {"phase": phase, "period": period, "down": down, "until": until}


def plan(duration, clock_jumps, start):
    return {
        "start": start,
        "duration": duration,
        "web": [entry(120 + 30 * i, WEB_PERIOD_S, WEB_DOWN_S, duration)
                for i in range(SERVERS)],
        "web_kinds": [kind["name"] for kind in WEB_KINDS],
        "gateway": [entry(150 + 25 * i, GATE_PERIOD_S, GATE_DOWN_S, duration)
                    for i in range(GATEWAYS)],
        # A short trial run presses more often, so that it meets presses at all.
        "resets": list(range(FIRST_RESET_S, int(duration) - 30,
                             min(RESET_EVERY_S, max(40, int(duration) // 8)))),
        "clock": [[duration * share, offset] for share, offset in CLOCK_STEPS]
        if clock_jumps else [],
    }


def is_up(item, t):
    if t < item["phase"]:
        return True
    return (t - item["phase"]) % item["period"] >= item["down"]


def changes(item):
    """The times the entry goes down and comes up again, as (seconds, up), in order."""
    out = []
    at = item["phase"]
    while at < item["until"]:
        out.append((at, False))
        if at + item["down"] < item["until"]:
            out.append((at + item["down"], True))
        at += item["period"]
    return out


def counts_up(slot, state):
    return WEB_KINDS[slot]["counts_up"][state]
