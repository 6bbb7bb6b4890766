# Shared by the compare_*.sh scripts (sourced, not run).

# best_of JSON NAME [FIELD]: the best real time (or FIELD, such as cpu_time;
# ms as the benchmark reports it) of the repetitions of benchmark NAME in a
# Google Benchmark JSON file.
best_of() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/best_of_runs.py" "$@"
}

# ratio A B: A / B with two decimals.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
