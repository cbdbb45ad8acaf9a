// SPDX-License-Identifier: GPL-3.0-or-later
// The real timer for the tests and the benchmark: started from QUORVANE_BINARY with a settings
// file of its own, its remote on a free port, and a stand-in for Companion's instance that keeps
// what the client hands it.
'use strict'

const { spawn } = require('node:child_process')
const fs = require('node:fs')
const net = require('node:net')
const os = require('node:os')
const path = require('node:path')

const BINARY = process.env.QUORVANE_BINARY || ''

function freePort() {
	return new Promise((resolve, reject) => {
		const server = net.createServer()
		server.once('error', reject)
		server.listen(0, '127.0.0.1', () => {
			const { port } = server.address()
			server.close(() => resolve(port))
		})
	})
}

function sleep(ms) {
	return new Promise((resolve) => setTimeout(resolve, ms))
}

function portOpen(host, port) {
	return new Promise((resolve) => {
		const socket = net.connect({ host, port })
		socket.once('connect', () => {
			socket.destroy()
			resolve(true)
		})
		socket.once('error', () => resolve(false))
	})
}

// Starts the program and resolves once its remote listens. settings: extra INI lines by section.
async function startProgram({ port, pin = '', listen = 'Local', host = '127.0.0.1', times = {}, folder }) {
	const dir = folder || fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-companion-'))
	const lines = ['[Remote]', 'Enabled=1', `Port=${port}`, `Listen=${listen}`]
	if (pin) lines.push(`PIN=${pin}`)
	lines.push('[Times]')
	for (const [key, value] of Object.entries(times)) lines.push(`${key}=${value}`)
	const ini = path.join(dir, 'quorvane.ini')
	fs.writeFileSync(ini, lines.join('\r\n') + '\r\n', { mode: 0o600 })
	const log = fs.openSync(path.join(dir, 'program.log'), 'a')
	const env = {
		...process.env,
		QT_QPA_PLATFORM: 'offscreen',
		SDL_AUDIODRIVER: 'dummy',
		XDG_RUNTIME_DIR: dir,
		HOME: dir,
	}
	const child = spawn(BINARY, [ini], { env, stdio: ['ignore', log, log] })
	fs.closeSync(log)
	let exited = false
	const exit = new Promise((resolve) => child.once('exit', (code, signal) => {
		exited = true
		resolve({ code, signal })
	}))
	// A sanitizer build starts slowly on a busy machine.
	const deadline = Date.now() + 60000
	while (!(await portOpen(host, port))) {
		if (exited) throw new Error(`the program ended before listening; see ${path.join(dir, 'program.log')}`)
		if (Date.now() > deadline) {
			child.kill('SIGKILL')
			throw new Error(`the program did not listen on ${port} within 60 s`)
		}
		await sleep(50)
	}
	return {
		child,
		dir,
		exit,
		async stop() {
			if (!exited) {
				child.kill('SIGTERM')
				const timer = setTimeout(() => child.kill('SIGKILL'), 15000)
				await exit
				clearTimeout(timer)
			}
			return exit
		},
	}
}

// Companion's instance as far as the client uses it, keeping every call.
class FakeInstance {
	constructor() {
		this.values = {}
		this.statuses = []
		this.logs = []
		this.checked = []
		this.valueCalls = 0
		this.waiters = new Set()
		this.onValues = null
	}

	setVariableValues(values) {
		this.valueCalls++
		Object.assign(this.values, values)
		if (this.onValues) this.onValues(values)
		this.wake()
	}

	checkFeedbacks(...ids) {
		this.checked.push(ids)
		this.wake()
	}

	updateStatus(status, message) {
		this.statuses.push({ status, message: message || null, at: Date.now() })
		this.wake()
	}

	log(level, message) {
		this.logs.push({ level, message })
		this.wake()
	}

	get status() {
		return this.statuses.length ? this.statuses[this.statuses.length - 1].status : null
	}

	wake() {
		for (const waiter of this.waiters) waiter()
	}

	// Resolves when the predicate holds, rejects with the description after the timeout.
	waitFor(predicate, description, timeoutMs = 10000) {
		return new Promise((resolve, reject) => {
			const check = () => {
				let result
				try {
					result = predicate(this)
				} catch (e) {
					result = false
				}
				if (result) {
					done()
					resolve(result)
				}
			}
			const timer = setTimeout(() => {
				done()
				reject(new Error(`timed out waiting for ${description}; status ${this.status}, values ${JSON.stringify(this.values)}`))
			}, timeoutMs)
			const done = () => {
				clearTimeout(timer)
				this.waiters.delete(check)
			}
			this.waiters.add(check)
			check()
		})
	}
}

module.exports = { BINARY, freePort, sleep, portOpen, startProgram, FakeInstance }
