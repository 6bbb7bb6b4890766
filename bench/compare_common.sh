# Shared by the compare_*.sh scripts (sourced, not run).

# best_of JSON NAME [FIELD]: the best real time (or FIELD, such as cpu_time;
# ms as the benchmark reports it) of the repetitions of benchmark NAME in a
# Google Benchmark JSON file.
best_of() {
    python3 - "$1" "$2" "${3:-real_time}" <<'PYEOF'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b["run_name"].split("/")[0] == sys.argv[2] and b.get("run_type") == "iteration"]
print("%.3f" % min(b[sys.argv[3]] for b in runs))
PYEOF
}

# ratio A B: A / B with two decimals.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
