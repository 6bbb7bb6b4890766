#!/usr/bin/env python3
# Prints the best real time (or the field argv[3], such as cpu_time; in the
# benchmark's unit) of the runs named argv[2] in a Google Benchmark JSON
# report (argv[1]), repetitions included.
# A name matches a run's whole name, or its part before the first "/"
# ("BM_X" matches "BM_X/real_time"; "BM_X/1" only "BM_X/1").
import json
import sys

runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if sys.argv[2] in (b["run_name"], b["run_name"].split("/")[0]) and b.get("run_type") == "iteration"]
field = sys.argv[3] if len(sys.argv) > 3 else "real_time"
print("%.3f" % min(b[field] for b in runs))
