// SPDX-License-Identifier: GPL-3.0-or-later
// The one WebSocket to the timer's remote: it keeps the timer's state from the feed, hands it to
// the instance as variables and feedbacks, sends the buttons' commands and reconnects by itself.
// It needs of the instance only updateStatus, setVariableValues, checkFeedbacks and log, so that
// it runs without Companion.
'use strict'

const WebSocket = require('ws')
const { applyFeedMessage, variablesFrom, changedValues, feedbacksTouched, answerOutcome, backoffDelay } = require('./logic')

// As Companion's InstanceStatus names them; kept here so that the client needs nothing of it.
const Status = Object.freeze({
	Ok: 'ok',
	Connecting: 'connecting',
	Disconnected: 'disconnected',
	ConnectionFailure: 'connection_failure',
	BadConfig: 'bad_config',
	AuthenticationFailure: 'authentication_failure',
})

// An answer that has not come by then will not come: the timer answers at once or not at all.
const ANSWER_TIMEOUT_MS = 5000

class QuorvaneClient {
	constructor(instance, config, options = {}) {
		this.instance = instance
		this.host = String((config && config.host) || '127.0.0.1').trim()
		this.port = Number((config && config.port) || 4610)
		this.pin = String((config && config.pin) || '')
		this.WebSocket = options.WebSocket || WebSocket
		this.state = null
		this.values = null
		this.socket = null
		this.timer = null
		this.attempt = 0
		this.stopped = true
		this.nextId = 1
		this.pending = new Map()
		this.status = null
		// Which connection the last status was about, so a late event of an old socket is ignored.
		this.generation = 0
	}

	get url() {
		const host = this.host.includes(':') && !this.host.startsWith('[') ? `[${this.host}]` : this.host
		return `ws://${host}:${this.port}/ws`
	}

	start() {
		if (!this.host || !Number.isInteger(this.port) || this.port < 1 || this.port > 65535) {
			this.setStatus(Status.BadConfig, 'host or port missing')
			return
		}
		this.stopped = false
		this.open()
	}

	stop() {
		this.stopped = true
		clearTimeout(this.timer)
		this.timer = null
		this.drop()
		this.failPending('the connection is closed')
	}

	setStatus(status, message) {
		const text = message || null
		if (this.status && this.status.status === status && this.status.message === text) return
		this.status = { status, message: text }
		this.instance.updateStatus(status, text)
	}

	open() {
		clearTimeout(this.timer)
		this.timer = null
		const generation = ++this.generation
		if (!this.status || this.status.status !== Status.AuthenticationFailure) this.setStatus(Status.Connecting)
		let socket
		try {
			socket = new this.WebSocket(this.url, { handshakeTimeout: 3000, perMessageDeflate: false })
		} catch (e) {
			this.setStatus(Status.BadConfig, e.message)
			return
		}
		this.socket = socket
		let failure = null
		socket.on('message', (data) => {
			if (generation === this.generation) this.received(data)
		})
		socket.on('unexpected-response', (request, response) => {
			// The timer refused the upgrade (another site, a locked-out address, too many viewers).
			failure = `refused by the timer: ${response.statusCode} ${response.statusMessage || ''}`.trim()
			request.destroy()
		})
		socket.on('error', (error) => {
			failure = failure || (error.code === 'ECONNREFUSED' ? 'refused: the remote is not on at that port' : error.message)
		})
		socket.on('close', () => {
			if (generation !== this.generation) return
			this.socket = null
			this.failPending('the connection closed')
			if (this.stopped) return
			if (this.state) {
				// A state the timer no longer sends would be taken for the live one.
				this.state = null
				this.publish(null)
			}
			this.setStatus(Status.ConnectionFailure, failure || 'the timer closed the connection')
			this.retry()
		})
	}

	retry() {
		if (this.stopped || this.timer) return
		const delay = backoffDelay(this.attempt++)
		this.timer = setTimeout(() => {
			this.timer = null
			if (!this.stopped) this.open()
		}, delay)
	}

	// Closes the socket without its close event counting as a failure.
	drop() {
		const socket = this.socket
		this.socket = null
		this.generation++
		if (socket) {
			socket.removeAllListeners('message')
			socket.on('error', () => {})
			socket.terminate()
		}
	}

	received(data) {
		let message
		try {
			message = JSON.parse(String(data))
		} catch {
			this.instance.log('debug', 'the timer sent something that is not JSON')
			return
		}
		if (message && message.type === 'answer') {
			this.answered(message)
			return
		}
		const result = applyFeedMessage(this.state, message)
		if (result.resync) {
			// The whole state comes first on every connection: a new one is the way back to it.
			this.instance.log('debug', 'a change of the feed was missed; fetching the whole state again')
			this.drop()
			this.open()
			return
		}
		if (message.type === 'state') {
			this.attempt = 0
			if (!this.status || this.status.status !== Status.AuthenticationFailure) this.setStatus(Status.Ok)
		}
		if (result.changed.length === 0) return
		this.state = result.state
		this.publish(result.changed)
	}

	// Hands the values that changed to the instance; null fields mean "all of them".
	publish(changedFields) {
		const values = variablesFrom(this.state)
		const changed = changedValues(this.values, values)
		this.values = values
		if (Object.keys(changed).length > 0) this.instance.setVariableValues(changed)
		const touched = changedFields ? feedbacksTouched(changedFields) : feedbacksTouched(['state', 'blackout', 'attention', 'message', 'show', 'colour'])
		if (touched.length > 0) this.instance.checkFeedbacks(...touched)
	}

	answered(answer) {
		const waiting = this.pending.get(answer.id)
		if (waiting) {
			this.pending.delete(answer.id)
			clearTimeout(waiting.timer)
		}
		const outcome = answerOutcome(answer)
		if (outcome.kind === 'ok') {
			if (this.status && this.status.status === Status.AuthenticationFailure) this.setStatus(Status.Ok)
		} else if (outcome.kind === 'auth') {
			this.setStatus(Status.AuthenticationFailure, outcome.text)
			this.instance.log('warn', outcome.text)
		} else {
			this.instance.log('warn', outcome.text)
		}
		if (waiting) waiting.resolve(answer)
	}

	// Sends one command; resolves with the timer's answer, or with null when none can come.
	send(command) {
		const socket = this.socket
		if (!socket || socket.readyState !== this.WebSocket.OPEN) {
			this.instance.log('warn', `${command.command}: not connected to the timer`)
			return Promise.resolve(null)
		}
		const id = this.nextId++
		const message = { ...command, id }
		if (this.pin !== '') message.pin = this.pin
		return new Promise((resolve) => {
			const timer = setTimeout(() => {
				this.pending.delete(id)
				this.instance.log('warn', `${command.command}: the timer did not answer`)
				resolve(null)
			}, ANSWER_TIMEOUT_MS)
			this.pending.set(id, { resolve, timer })
			socket.send(JSON.stringify(message))
		})
	}

	failPending(reason) {
		for (const [id, waiting] of this.pending) {
			clearTimeout(waiting.timer)
			this.pending.delete(id)
			this.instance.log('warn', `a command got no answer: ${reason}`)
			waiting.resolve(null)
		}
	}
}

module.exports = { QuorvaneClient, Status }
