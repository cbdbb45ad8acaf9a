// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the Companion module follows the timer, on loopback, with the timer counting at a
// 100 ms counter interval. Prints figures; asserts nothing.
//   QUORVANE_BINARY=build/app/quorvane node bench/companion/latency.js [seconds]
// (after npm ci in integrations/companion)
'use strict'

const fs = require('node:fs')
const path = require('node:path')
const module_ = path.join(__dirname, '../../integrations/companion')
const { startProgram, freePort, FakeInstance } = require(path.join(module_, 'test/program'))
const { QuorvaneClient } = require(path.join(module_, 'src/client'))

const SECONDS = Number(process.argv[2] || 20)
const TICK_MS = 100

function quantile(sorted, q) {
	return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]
}

function figures(name, samples) {
	const s = [...samples].sort((a, b) => a - b)
	console.log(`${name}: n=${s.length} median=${quantile(s, 0.5).toFixed(3)} ms p99=${quantile(s, 0.99).toFixed(3)} ms max=${s[s.length - 1].toFixed(3)} ms`)
}

function cpuOf(pid) {
	// utime + stime of /proc/<pid>/stat, in clock ticks (100 a second on Linux).
	const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')
	return (Number(fields[11]) + Number(fields[12])) * 10
}

async function main() {
	if (!process.env.QUORVANE_BINARY) throw new Error('set QUORVANE_BINARY to the built quorvane executable')
	const port = await freePort()
	const program = await startProgram({ port, times: { 'Counter Interval': TICK_MS, 'Start Time': 359999 } })
	const instance = new FakeInstance()
	const client = new QuorvaneClient(instance, { host: '127.0.0.1', port })
	const inModule = []
	const updates = []
	// The frame's arrival, taken where the socket hands it over, before the client parses it.
	let arrived = 0
	const open = client.open.bind(client)
	client.open = () => {
		open()
		client.socket.prependListener('message', () => {
			arrived = performance.now()
		})
	}
	let counting = false
	instance.onValues = (values) => {
		if (!counting || values.time === undefined) return
		const now = performance.now()
		inModule.push(now - arrived)
		updates.push(now)
	}
	try {
		await measure(program, instance, client, inModule, updates, (on) => {
			counting = on
		})
	} finally {
		client.stop()
		await program.stop()
	}
}

async function measure(program, instance, client, inModule, updates, setCounting) {
	client.start()
	await instance.waitFor((i) => i.status === 'ok', 'the connection')

	// Command to variable: Run and Pause, each until the state variable shows it.
	const roundTrips = []
	for (let i = 0; i < 40; i++) {
		for (const [command, state] of [['run', 'running'], ['pause', 'paused']]) {
			const sent = performance.now()
			client.send({ command })
			await instance.waitFor((x) => x.values.state === state, state)
			roundTrips.push(performance.now() - sent)
			// The remote takes at most 50 commands a second from one address.
			await new Promise((r) => setTimeout(r, 30))
		}
	}

	await client.send({ command: 'run' })
	await instance.waitFor((i) => i.values.state === 'running', 'running')
	setCounting(true)
	const cpuStart = process.cpuUsage()
	const programStart = cpuOf(program.child.pid)
	const wallStart = performance.now()
	await new Promise((r) => setTimeout(r, SECONDS * 1000))
	setCounting(false)
	const wall = performance.now() - wallStart
	const cpu = process.cpuUsage(cpuStart)
	const programCpu = cpuOf(program.child.pid) - programStart

	// Each update's lateness against the tick grid that fits the updates best: the timer's own
	// jitter, the feed's encoding, loopback and the module together, above the earliest update.
	const n = updates.length
	const xs = updates.map((_, k) => k)
	const mx = (n - 1) / 2
	const my = updates.reduce((a, b) => a + b, 0) / n
	let sxy = 0
	let sxx = 0
	for (let k = 0; k < n; k++) {
		sxy += (xs[k] - mx) * (updates[k] - my)
		sxx += (xs[k] - mx) ** 2
	}
	const slope = sxy / sxx
	const residuals = updates.map((t, k) => t - (my + slope * (k - mx)))
	const early = Math.min(...residuals)

	console.log(`Companion module against the timer on loopback, counter interval ${TICK_MS} ms, ${(wall / 1000).toFixed(1)} s counting`)
	console.log(`time updates: ${n} (${(n / (wall / 1000)).toFixed(2)} a second; mean spacing ${slope.toFixed(2)} ms)`)
	figures('frame arrival -> setVariableValues (in the module)', inModule)
	figures('tick lateness against the fitted tick grid (timer + feed + module)', residuals.map((r) => r - early))
	figures('command sent -> state variable shows it (run/pause round trip)', roundTrips)
	console.log(`module CPU while counting: ${(((cpu.user + cpu.system) / 1000 / wall) * 100).toFixed(2)} % of one core (user ${(cpu.user / 1000).toFixed(0)} ms, system ${(cpu.system / 1000).toFixed(0)} ms)`)
	console.log(`timer CPU while counting (for scale): ${((programCpu / wall) * 100).toFixed(2)} % of one core`)
}

main().catch((e) => {
	console.error(e.stack)
	process.exit(1)
})
