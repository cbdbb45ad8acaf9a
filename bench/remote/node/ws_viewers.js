// SPDX-License-Identifier: GPL-3.0-or-later

// N WebSocket viewers of a URL for a window of seconds; prints the server process's CPU over the window
// (run time of all its threads from /proc/PID/task/*/schedstat), messages per second, their mean size and
// the server's resident memory per viewer.   node ws_viewers.js URL N SERVER_PID [SECONDS=20]
//
// Beside those figures it checks that every viewer got every change: each change message carries the
// server's sequence number, one more than the one before, and a viewer's first message (the full state)
// carries the number it starts from. A viewer whose numbers skip, or that has not reached the number the
// window ended with shortly after the window, missed changes; one whose numbers go back, or that gets a
// change before the full state, got them out of order. The check parses each message; that runs in
// this process, not in the server's.
const WebSocket = require('ws');
const fs = require('fs');
const [url, n, pid, seconds] = [process.argv[2], +process.argv[3], +process.argv[4], +process.argv[5] || 20];
function cpu(p) { let t = 0; for (const task of fs.readdirSync(`/proc/${p}/task`)) { try { t += +fs.readFileSync(`/proc/${p}/task/${task}/schedstat`, 'utf8').split(' ')[0]; } catch (e) {} } return t / 1e9; }
function rss(p) { const m = fs.readFileSync(`/proc/${p}/status`, 'utf8').match(/VmRSS:\s+(\d+)/); return +m[1]; }
let msgs = 0, bytes = 0, open = 0; const socks = [];
// Per viewer: the last sequence number seen, changes missed (a skip), changes that came again or out
// of order, and changes that came before the full state.
const seen = [];
const rssBefore = rss(pid);
for (let i = 0; i < n; i++) {
  const ws = new WebSocket(url, { headers: {} });
  const v = { last: null, missed: 0, disorder: 0, early: 0, changes: 0 };
  seen.push(v);
  ws.on('open', () => open++);
  ws.on('message', d => {
    msgs++; bytes += d.length;
    let m; try { m = JSON.parse(d); } catch (e) { return; }
    if (typeof m.seq !== 'number') return;
    if (m.type === 'state') {
      // The full state: the numbers count on from here.
      if (v.last === null || m.seq > v.last) v.last = m.seq;
    } else if (m.type === 'change') {
      v.changes++;
      if (v.last === null) { v.early++; v.last = m.seq; }
      else if (m.seq === v.last + 1) v.last = m.seq;
      else if (m.seq > v.last + 1) { v.missed += m.seq - v.last - 1; v.last = m.seq; }
      else v.disorder++;
    }
  });
  ws.on('error', e => {});
  socks.push(ws);
}
setTimeout(() => {
  const c0 = cpu(pid), t0 = Date.now(), m0 = msgs, b0 = bytes;
  const changes0 = seen.map(v => v.changes);
  setTimeout(() => {
    const c1 = cpu(pid), t1 = Date.now();
    const share = (c1 - c0) / ((t1 - t0) / 1000);
    const result = { open, cpu_pct: +(share * 100).toFixed(2), msgs_per_s: Math.round((msgs - m0) / ((t1 - t0) / 1000)), avg_bytes: Math.round((bytes - b0) / Math.max(1, msgs - m0)), rss_kib_delta_per_viewer: +((rss(pid) - rssBefore) / n).toFixed(1) };
    const changesPerViewer = seen.map((v, i) => v.changes - changes0[i]);
    const end = Math.max(...seen.map(v => (v.last === null ? -1 : v.last)));
    // Late viewers get a moment to catch up with the last change of the window.
    setTimeout(() => {
      const behind = seen.filter(v => v.last === null || v.last < end).length;
      const missed = seen.reduce((s, v) => s + v.missed, 0);
      const disorder = seen.reduce((s, v) => s + v.disorder, 0);
      const early = seen.reduce((s, v) => s + v.early, 0);
      const complete = seen.filter(v => v.last !== null && v.last >= end && v.missed === 0).length;
      const ordered = seen.filter(v => v.disorder === 0 && v.early === 0).length;
      Object.assign(result, {
        changes_per_viewer_per_s: +(changesPerViewer.reduce((s, c) => s + c, 0) / n / ((t1 - t0) / 1000)).toFixed(2),
        fewest_changes: Math.min(...changesPerViewer), most_changes: Math.max(...changesPerViewer),
        missed, disorder, change_before_state: early, behind, viewers_with_every_change: complete, viewers_in_order: ordered,
      });
      console.log(JSON.stringify(result));
      socks.forEach(s => s.terminate()); process.exit(0);
    }, 500);
  }, seconds * 1000);
}, 3000);
