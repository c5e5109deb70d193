#!/bin/bash
# A one-node Slurm cluster of this host, everything in one folder of the caller's:
#
#   slurmnode.sh start FOLDER CTLD_PORT SLURMD_PORT   writes FOLDER/slurm.conf, starts munged,
#                                                     slurmctld and slurmd, waits for the node
#   slurmnode.sh stop FOLDER                          cancels the jobs left and ends the daemons
#                                                     it started there
#
# Commands see the cluster with SLURM_CONF=FOLDER/slurm.conf. Runs as root (slurmd must); jobs
# run as the submitting user.
set -euo pipefail

action=${1:-}
folder=${2:-}
if [ -z "$folder" ]; then
  echo "usage: $0 start FOLDER CTLD_PORT SLURMD_PORT | stop FOLDER" >&2
  exit 2
fi

stop_daemon() {
  local pidfile=$1
  [ -s "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  kill "$pid" 2> /dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$pid" 2> /dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2> /dev/null || true
}

if [ "$action" = stop ]; then
  # Jobs first: their steps outlive slurmd.
  if [ -s "$folder/slurmctld.pid" ] && kill -0 "$(cat "$folder/slurmctld.pid")" 2> /dev/null; then
    export SLURM_CONF=$folder/slurm.conf
    scancel --user="$(id -un)" 2> /dev/null || true
    for _ in $(seq 150); do
      [ -z "$(squeue -h -o %i 2> /dev/null)" ] && break
      sleep 0.2
    done
  fi
  stop_daemon "$folder/slurmd.pid"
  stop_daemon "$folder/slurmctld.pid"
  stop_daemon "$folder/munged.pid"
  exit 0
fi
if [ "$action" != start ] || [ $# -ne 4 ]; then
  echo "usage: $0 start FOLDER CTLD_PORT SLURMD_PORT | stop FOLDER" >&2
  exit 2
fi
ctld_port=$3
slurmd_port=$4
mkdir -p "$folder/state" "$folder/spool" "$folder/munge"
chmod 700 "$folder/munge"

# A key of the node's own, and munged on a socket of its own.
dd if=/dev/urandom of="$folder/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$folder/munge/munge.key"
socket=$folder/munge/munge.socket
munged --force --socket="$socket" --key-file="$folder/munge/munge.key" --pid-file="$folder/munged.pid" \
  --log-file="$folder/munged.log" --seed-file="$folder/munge/munged.seed"

# The node as slurmd finds it: its name, processors and memory.
node=$(slurmd -C | head -n 1)
name=$(sed -n 's/^NodeName=\([^ ]*\).*/\1/p' <<< "$node")
cat > "$folder/slurm.conf" << CONF
ClusterName=lumoratest
SlurmctldHost=$name(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
SlurmctldPidFile=$folder/slurmctld.pid
SlurmdPidFile=$folder/slurmd.pid
StateSaveLocation=$folder/state
SlurmdSpoolDir=$folder/spool
SlurmctldLogFile=$folder/slurmctld.log
SlurmdLogFile=$folder/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
SchedulerType=sched/backfill
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
MinJobAge=600
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=lumoratest Nodes=$name Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$folder/slurm.conf

slurmctld -f "$SLURM_CONF" -i
slurmd -f "$SLURM_CONF"

# Ready when the node takes jobs.
for _ in $(seq 300); do
  state=$(sinfo -h -n "$name" -o %T 2> /dev/null || true)
  case $state in
    idle* | mixed* | allocated*)
      exit 0
      ;;
  esac
  sleep 0.2
done
echo "slurmnode.sh: the node did not come up (state \"${state:-}\"); the logs are in $folder" >&2
exit 1
