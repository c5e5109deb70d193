#!/bin/bash
# The command of one pod of lumora-update-job.yaml: "lumora update PROJECT --shard K/N", K from
# JOB_COMPLETION_INDEX (set by Kubernetes in an Indexed Job), N from LUMORA_SHARDS.
#
#   lumora-shard.sh PROJECT [lumora update options]
#
# Environment: LUMORA, the lumora program (default: lumora on PATH); LUMORA_DATA, the data folder.
# lumora's status 1 (some pages failed) and 143 (the pod was stopped with SIGTERM: what the shard
# had is saved in its file) end the pod as done: the pages that failed are the update's result,
# not a reason to run the shard again. Any other status fails the pod.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PROJECT [lumora update options]" >&2
  exit 2
fi
project=$1
shift
if [ -z "${JOB_COMPLETION_INDEX:-}" ] || [ -z "${LUMORA_SHARDS:-}" ]; then
  echo "lumora-shard.sh: JOB_COMPLETION_INDEX or LUMORA_SHARDS is unset: run it as a pod of an Indexed Job" >&2
  exit 2
fi
data=()
if [ -n "${LUMORA_DATA:-}" ]; then
  data=(--data "$LUMORA_DATA")
fi

echo "lumora-shard.sh: shard $JOB_COMPLETION_INDEX/$LUMORA_SHARDS of \"$project\" on $(hostname)"
"${LUMORA:-lumora}" "${data[@]}" update "$project" --shard "$JOB_COMPLETION_INDEX/$LUMORA_SHARDS" "$@"
status=$?
if [ "$status" -eq 1 ]; then
  echo "lumora-shard.sh: some pages failed; the shard's results are kept for the merge"
  exit 0
fi
if [ "$status" -eq 143 ]; then
  echo "lumora-shard.sh: stopped; the shard's results so far are kept for the merge"
  exit 0
fi
exit "$status"
