// SPDX-License-Identifier: GPL-3.0-or-later
// Run by program.test.js inside a network namespace of its own: starts the timer listening on the
// network with a PIN, connects to the namespace's non-loopback address with a wrong PIN and then
// the right one, and prints what the client reported as one JSON line.
'use strict'

const { startProgram, freePort, FakeInstance } = require('./program')
const { QuorvaneClient, Status } = require('../src/client')

const ADDRESS = '198.51.100.1'

async function attempt(port, pin) {
	const instance = new FakeInstance()
	const client = new QuorvaneClient(instance, { host: ADDRESS, port, pin })
	client.start()
	try {
		await instance.waitFor((i) => i.status === Status.Ok, 'the connection')
		const answer = await client.send({ command: 'run' })
		if (answer && answer.status === 200) await instance.waitFor((i) => i.values.state === 'running', 'running')
		const last = instance.statuses.at(-1)
		return {
			answer: answer && answer.status,
			status: last.status,
			message: last.message,
			logged: instance.logs.some((l) => l.level === 'warn' && /PIN/.test(l.message)),
			state: instance.values.state,
		}
	} finally {
		client.stop()
	}
}

async function main() {
	const port = await freePort()
	const program = await startProgram({ port, pin: '1234', listen: 'Network', host: ADDRESS })
	try {
		const wrong = await attempt(port, '9999')
		const right = await attempt(port, '1234')
		process.stdout.write(JSON.stringify({ wrong, right }) + '\n')
	} finally {
		await program.stop()
	}
}

main().catch((e) => {
	process.stderr.write(`${e.stack}\n`)
	process.exit(1)
})
