#!/usr/bin/env python3
"""The level peak list's arithmetic, written out plainly for its test to compare
with: levels and times on the command line as level:time pairs, the threshold of
the peak measure first; one line per node printed as
peak valley level time rise ratio (the ratio to six decimals, or inf)."""
import sys


def main():
    threshold = int(sys.argv[1])
    nodes = []
    for pair in sys.argv[2:]:
        level, time = (int(v) for v in pair.split(":"))
        ratio = 0.0
        if nodes:
            last = nodes[-1]["level"]
            if level < last:
                ratio = -(last - level) / last
            elif level > 0:
                ratio = (level - last) / level
        nodes.append({"level": level, "time": time, "ratio": ratio, "rise": 0,
                      "peak": False, "valley": False})
    for i, node in enumerate(nodes):
        node["peak"] = i + 1 < len(nodes) and node["ratio"] > 0 and nodes[i + 1]["ratio"] <= 0
    for i in range(1, len(nodes) - 1):
        nodes[i]["valley"] = nodes[i]["level"] < nodes[i - 1]["level"] and nodes[i]["level"] < nodes[i + 1]["level"]
    for i, node in enumerate(nodes):
        if not node["peak"]:
            continue
        at = i - 1
        while at > 0 and not nodes[at]["valley"]:
            at -= 1
        valley = nodes[at]
        if node["level"] - valley["level"] > threshold:
            node["ratio"] = node["level"] / valley["level"] if valley["level"] else float("inf")
            node["rise"] = node["time"] - valley["time"]
    for node in nodes:
        ratio = "inf" if node["ratio"] == float("inf") else "%.6f" % node["ratio"]
        print(int(node["peak"]), int(node["valley"]), node["level"], node["time"], node["rise"], ratio)


main()
