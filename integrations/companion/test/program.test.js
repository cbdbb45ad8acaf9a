// SPDX-License-Identifier: GPL-3.0-or-later
// The module's client against the real timer: its feed, its commands and its reconnection.
'use strict'

const { describe, it, before, after } = require('node:test')
const assert = require('node:assert/strict')
const { spawnSync } = require('node:child_process')
const path = require('node:path')
const { BINARY, freePort, startProgram, FakeInstance } = require('./program')
const { QuorvaneClient, Status } = require('../src/client')

const skip = BINARY ? false : 'QUORVANE_BINARY is not set: give the built quorvane executable to run these tests'

describe('the client against the running timer', { skip }, () => {
	let port
	let program
	let instance
	let client

	before(async () => {
		port = await freePort()
		// A tick of 100 ms makes the count move ten times a second.
		program = await startProgram({ port, times: { 'Counter Interval': 100, 'Start Time': 600 } })
		instance = new FakeInstance()
		client = new QuorvaneClient(instance, { host: '127.0.0.1', port })
		client.start()
	})

	after(async () => {
		if (client) client.stop()
		if (program) await program.stop()
	})

	it('connects and shows the stopped timer', async () => {
		await instance.waitFor((i) => i.status === Status.Ok, 'the status ok')
		assert.equal(instance.statuses[0].status, Status.Connecting)
		assert.equal(instance.values.state, 'stopped')
		assert.equal(instance.values.time, '00:10:00')
		assert.equal(instance.values.minutes, '10')
	})

	it('has an action for every command the timer lists, and each builds from its defaults', async () => {
		const { ACTIONS } = require('../src/definitions')
		const { commandFor } = require('../src/logic')
		const built = new Map()
		for (const [id, action] of Object.entries(ACTIONS)) {
			const defaults = Object.fromEntries(action.options.map((o) => [o.id, o.default]))
			if (id === 'message') defaults.text = 'Wrap up'
			const command = commandFor(id, defaults, client.state)
			assert.equal(command.error, undefined, `${id}: ${command.error}`)
			built.set(command.command, id)
		}
		assert.deepEqual([...built.keys()].sort(), Object.keys(client.state.commands).sort())
	})

	it('logs the timer\u2019s reason for a refused command', async () => {
		const answer = await client.send({ command: 'pause' })
		assert.equal(answer.status, 409)
		assert.ok(
			instance.logs.some((l) => l.level === 'warn' && l.message === 'pause refused: the counter is not running (409)'),
			JSON.stringify(instance.logs)
		)
		assert.equal(instance.status, Status.Ok, 'a refusal is not a broken connection')
	})

	it('runs, and the time counts down in the variables', async () => {
		const answer = await client.send({ command: 'run' })
		assert.equal(answer.status, 200)
		await instance.waitFor((i) => i.values.state === 'running', 'the state running')
		const first = Number(instance.values.count)
		await instance.waitFor((i) => Number(i.values.count) <= first - 3, 'three ticks')
		assert.match(instance.values.time, /^00:09:\d\d$/)
		assert.ok(instance.checked.some((ids) => ids.includes('state')), 'the state feedbacks were re-checked')
	})

	it('reconnects within 3 s after the timer is started again, with its new state', async () => {
		await program.stop()
		await instance.waitFor((i) => i.status === Status.ConnectionFailure, 'the connection failure')
		assert.equal(instance.values.time, '', 'no stale time is left on the buttons')
		// Away long enough for the back-off to grow to its longest wait.
		await new Promise((r) => setTimeout(r, 4000))
		program = await startProgram({ port, times: { 'Counter Interval': 100, 'Start Time': 90 } })
		const listening = Date.now()
		await instance.waitFor((i) => i.status === Status.Ok && i.values.time === '00:01:30', 'the new state', 10000)
		const waited = Date.now() - listening
		assert.ok(waited < 3000, `reconnected ${waited} ms after the timer listened`)
		assert.equal(instance.values.state, 'stopped')
	})

	it('a command while the timer is away is logged, not thrown', async () => {
		const lonely = new FakeInstance()
		const away = new QuorvaneClient(lonely, { host: '127.0.0.1', port: await freePort() })
		away.start()
		await lonely.waitFor((i) => i.status === Status.ConnectionFailure, 'the refused connection')
		assert.match(lonely.statuses.at(-1).message, /refused/)
		assert.equal(await away.send({ command: 'run' }), null)
		assert.ok(lonely.logs.some((l) => l.message === 'run: not connected to the timer'))
		away.stop()
	})
})

// A wrong PIN is only ever asked of a client on another computer: loopback clients need none.
// The timer and the client run in a network namespace of their own, where the timer's address
// on a virtual link is not loopback, so the PIN is checked as for another computer.
function namespaceWorks() {
	if (process.platform !== 'linux' || typeof process.getuid !== 'function' || process.getuid() !== 0) return false
	const probe = spawnSync('unshare', ['-n', 'sh', '-c', 'ip link add qv0 type veth peer name qv1'], { stdio: 'ignore' })
	return probe.status === 0
}

describe('a PIN from another computer', { skip }, () => {
	it('a wrong PIN is reported as an authentication failure, the right one runs', async (t) => {
		if (!namespaceWorks()) {
			t.skip('needs root and network namespaces (unshare -n, ip veth) to be another computer')
			return
		}
		const script = [
			'ip link set lo up',
			'ip link add qv0 type veth peer name qv1',
			'ip addr add 198.51.100.1/24 dev qv0',
			'ip link set qv0 up',
			'ip link set qv1 up',
			`exec "${process.execPath}" "${path.join(__dirname, 'pin-probe.js')}"`,
		].join(' && ')
		const run = spawnSync('unshare', ['-n', 'sh', '-c', script], { env: process.env, encoding: 'utf8', timeout: 120000 })
		assert.equal(run.status, 0, `the probe failed:\n${run.stdout}\n${run.stderr}`)
		const result = JSON.parse(run.stdout.trim().split('\n').at(-1))
		assert.equal(result.wrong.answer, 401)
		assert.equal(result.wrong.status, Status.AuthenticationFailure)
		assert.match(result.wrong.message, /wrong PIN/)
		assert.ok(result.wrong.logged, 'the refusal is logged')
		assert.equal(result.right.answer, 200)
		assert.equal(result.right.status, Status.Ok)
		assert.equal(result.right.state, 'running')
	})
})
