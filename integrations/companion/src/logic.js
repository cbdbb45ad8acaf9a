// SPDX-License-Identifier: GPL-3.0-or-later
// What the module makes of the timer's messages and of a button's options, with nothing of
// Companion or of the network in it, so that each rule can be checked with a table of cases.
'use strict'

// The timer's own default state colours ([Colours] Stop, Run, Warn, Pause, Expired), so that a
// button looks like the display window before anyone styles it.
const STATE_COLOURS = Object.freeze({
	stopped: '#C0C0C0',
	running: '#008000',
	warning: '#FFFF00',
	paused: '#0000FF',
	expired: '#FF0000',
})

const STATES = Object.keys(STATE_COLOURS)

// The minus sign of typography, so that "−01:00" is as wide as "+01:00" on a button.
const MINUS = '\u2212'

// "#RRGGBB" as Companion's colour number (0xRRGGBB); anything else is black.
function colourNumber(text) {
	const match = /^#([0-9a-fA-F]{6})$/.exec(typeof text === 'string' ? text : '')
	return match ? parseInt(match[1], 16) : 0
}

function two(n) {
	return String(n).padStart(2, '0')
}

// Seconds as "MM:SS", or "H:MM:SS" from an hour on, without a sign.
function clockText(seconds) {
	const h = Math.floor(seconds / 3600)
	const m = Math.floor((seconds % 3600) / 60)
	const s = seconds % 60
	return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${two(m)}:${two(s)}`
}

// The schedule's offset as a person reads it: "+02:30" behind, "−01:00" ahead, "" without one.
function offsetText(offset) {
	if (typeof offset !== 'number' || !Number.isFinite(offset)) return ''
	const whole = Math.trunc(offset)
	return (whole < 0 ? MINUS : '+') + clockText(Math.abs(whole))
}

// The count split for a button that lays out its own digits: the sign apart, so that "-0" hours
// cannot be lost as a number.
function countParts(count) {
	if (typeof count !== 'number' || !Number.isFinite(count)) {
		return { sign: '', hours: '', minutes: '', seconds: '' }
	}
	const whole = Math.trunc(count)
	const size = Math.abs(whole)
	return {
		sign: whole < 0 ? '-' : '',
		hours: String(Math.floor(size / 3600)),
		minutes: two(Math.floor((size % 3600) / 60)),
		seconds: two(size % 60),
	}
}

function cueNumbered(show, number) {
	if (!show || !Array.isArray(show.cues) || !number) return null
	return show.cues.find((cue) => cue && cue.number === number) || null
}

const VARIABLES = [
	{ variableId: 'time', name: 'Time as shown' },
	{ variableId: 'count', name: 'Count in the counter\u2019s units' },
	{ variableId: 'sign', name: 'Sign of the count ("-" or empty)' },
	{ variableId: 'hours', name: 'Hours of the count' },
	{ variableId: 'minutes', name: 'Minutes of the count (two digits)' },
	{ variableId: 'seconds', name: 'Seconds of the count (two digits)' },
	{ variableId: 'state', name: 'State (stopped, running, warning, paused, expired)' },
	{ variableId: 'message', name: 'Message text' },
	{ variableId: 'message_visible', name: 'Message showing (true/false)' },
	{ variableId: 'cue_title', name: 'Current cue title' },
	{ variableId: 'cue_speaker', name: 'Current cue speaker' },
	{ variableId: 'next_title', name: 'Next cue title' },
	{ variableId: 'next_speaker', name: 'Next cue speaker' },
	{ variableId: 'offset', name: 'Offset from the schedule ("+02:30" behind, "\u221201:00" ahead)' },
	{ variableId: 'offset_seconds', name: 'Offset from the schedule in seconds (behind > 0)' },
]

// The variables' values for a whole state; a missing state (not connected) empties them all.
function variablesFrom(state) {
	const values = {}
	if (!state) {
		for (const v of VARIABLES) values[v.variableId] = ''
		return values
	}
	const parts = countParts(state.count)
	const show = state.show || null
	const current = cueNumbered(show, show && show.current)
	const next = cueNumbered(show, show && show.next)
	const offset = show && typeof show.offset === 'number' ? show.offset : null
	const message = state.message || {}
	values.time = typeof state.time === 'string' ? state.time : ''
	values.count = typeof state.count === 'number' ? state.count : ''
	values.sign = parts.sign
	values.hours = parts.hours
	values.minutes = parts.minutes
	values.seconds = parts.seconds
	values.state = typeof state.state === 'string' ? state.state : ''
	values.message = typeof message.text === 'string' ? message.text : ''
	values.message_visible = message.visible === true ? 'true' : 'false'
	values.cue_title = current ? current.title || '' : ''
	values.cue_speaker = current ? current.speaker || '' : ''
	values.next_title = next ? next.title || '' : ''
	values.next_speaker = next ? next.speaker || '' : ''
	values.offset = offsetText(offset)
	values.offset_seconds = offset === null ? '' : offset
	return values
}

// Only the values that differ from the last ones sent: a tick changes three or four of them.
function changedValues(before, after) {
	const changed = {}
	for (const [id, value] of Object.entries(after)) {
		if (!before || before[id] !== value) changed[id] = value
	}
	return changed
}

// Whether a boolean feedback holds for the state with the feedback's options.
function feedbackHolds(feedbackId, options, state) {
	if (!state) return false
	const opts = options || {}
	switch (feedbackId) {
		case 'state':
			return state.state === opts.state
		case 'blackout':
			return state.blackout === true
		case 'attention':
			return !!(state.attention && state.attention.showing === true)
		case 'message_showing':
			return !!(state.message && state.message.visible === true)
		case 'schedule': {
			const offset = state.show && typeof state.show.offset === 'number' ? state.show.offset : null
			if (offset === null) return false
			const limit = Number(opts.seconds) || 0
			return opts.direction === 'under' ? -offset > limit : offset > limit
		}
		default:
			return false
	}
}

// The top-level fields each feedback reads, to re-check only those a change touches.
const FEEDBACK_FIELDS = {
	state: ['state'],
	blackout: ['blackout'],
	attention: ['attention'],
	message_showing: ['message'],
	schedule: ['show'],
	time_colour: ['colour', 'state'],
}

function feedbacksTouched(changedFields) {
	const touched = []
	for (const [id, fields] of Object.entries(FEEDBACK_FIELDS)) {
		if (fields.some((f) => changedFields.includes(f))) touched.push(id)
	}
	return touched
}

// One message of the feed applied to what the client holds.
// Returns { state, changed: [top-level fields], resync } ; resync means the held state can no
// longer be trusted (a change skipped a number, or came before any whole state) and must be
// fetched whole again.
function applyFeedMessage(held, message) {
	if (!message || typeof message !== 'object') return { state: held, changed: [], resync: false }
	if (message.type === 'state') {
		const whole = message.state && typeof message.state === 'object' ? message.state : {}
		const state = { ...whole, seq: typeof message.seq === 'number' ? message.seq : whole.seq }
		return { state, changed: Object.keys(state), resync: false }
	}
	if (message.type !== 'change') return { state: held, changed: [], resync: false }
	if (!held || typeof held.seq !== 'number' || message.seq !== held.seq + 1) {
		return { state: held, changed: [], resync: true }
	}
	const state = { ...held, seq: message.seq }
	const changed = []
	for (const [field, value] of Object.entries(message.changes || {})) {
		state[field] = value
		changed.push(field)
	}
	if (message.showChanges && Object.keys(message.showChanges).length > 0) {
		// A show that closed in the same change is not reopened by a stray field.
		if (!state.show) return { state: held, changed: [], resync: true }
		state.show = { ...state.show, ...message.showChanges }
		if (!changed.includes('show')) changed.push('show')
	}
	return { state, changed, resync: false }
}

// "300", "5:00" or "0:05:00" as whole seconds; "" as nothing (the time stays as it is).
function parseSeconds(text) {
	const t = String(text === undefined || text === null ? '' : text).trim()
	if (t === '') return undefined
	if (!/^\d+(:\d{1,2}){0,2}$/.test(t)) return NaN
	const parts = t.split(':').map(Number)
	if (parts.slice(1).some((p) => p > 59)) return NaN
	return parts.reduce((total, p) => total * 60 + p, 0)
}

const SWITCHES = { fullscreen: 'fullScreen', fittime: 'fitTime', fitmessage: 'fitMessage' }

// A button's action and options as the command the timer takes, or { error } when the options
// cannot make one. The state is read only by "toggle" switches.
function commandFor(actionId, options, state) {
	const opts = options || {}
	switch (actionId) {
		case 'run':
		case 'pause':
		case 'setstart':
		case 'jump':
		case 'restart':
		case 'next':
		case 'previous':
		case 'runnext':
		case 'addminute':
		case 'takeminute':
		case 'attention':
			return { command: actionId }
		case 'blackout': {
			let on = opts.on
			if (on === 'toggle') {
				if (!state || typeof state.blackout !== 'boolean') return { error: 'the timer\u2019s state is not known yet' }
				on = !state.blackout
			}
			return { command: 'blackout', on: on === true || on === 'on' }
		}
		case 'message_clear':
			return { command: 'message/clear' }
		case 'message': {
			const text = String(opts.text === undefined ? '' : opts.text)
			if (text.trim() === '') return { error: 'the message is empty' }
			return { command: 'message', text }
		}
		case 'times': {
			const command = { command: 'times' }
			for (const field of ['start', 'warning', 'autoPause']) {
				const seconds = parseSeconds(opts[field])
				if (seconds === undefined) continue
				if (Number.isNaN(seconds)) return { error: `"${opts[field]}" is not a time (seconds, M:SS or H:MM:SS)` }
				command[field] = seconds
			}
			if (Object.keys(command).length === 1) return { error: 'no time is given' }
			return command
		}
		case 'screen':
			return { command: 'screen', name: String(opts.name === undefined ? '' : opts.name).trim() }
		case 'fullscreen':
		case 'fittime':
		case 'fitmessage': {
			let on = opts.on
			if (on === 'toggle') {
				const screens = state && state.screens
				if (!screens) return { error: 'the timer\u2019s state is not known yet' }
				on = !screens[SWITCHES[actionId]]
			}
			return { command: actionId, on: on === true || on === 'on' }
		}
		case 'load': {
			if (opts.by === 'title') {
				const title = String(opts.title === undefined ? '' : opts.title).trim()
				if (title === '') return { error: 'no cue title is given' }
				return { command: 'load', title }
			}
			const number = Number(opts.number)
			if (!Number.isInteger(number) || number < 1) return { error: 'the cue number must be a whole number from 1' }
			return { command: 'load', number }
		}
		default:
			return { error: `unknown action "${actionId}"` }
	}
}

// What an answer means for the connection: ok, a refusal to log, or a PIN that is wrong or missing.
function answerOutcome(answer) {
	const status = answer && answer.status
	const error = (answer && answer.error) || ''
	const what = (answer && answer.command) || 'command'
	if (status === 200) return { kind: 'ok' }
	if (status === 401 || (status === 403 && /PIN/.test(error))) {
		return { kind: 'auth', text: `${what}: ${error || 'PIN refused'} (${status})` }
	}
	if (status === 403 || status === 409) return { kind: 'refused', text: `${what} refused: ${error} (${status})` }
	return { kind: 'error', text: `${what} failed: ${error || 'no reason given'} (${status})` }
}

// The wait before the next attempt: 0.5 s, doubling, and never more than 2.5 s, so that a timer
// that is started again is found within 3 s however long it was away. An attempt at a closed
// port costs next to nothing.
function backoffDelay(attempt) {
	return Math.min(2500, 500 * 2 ** Math.max(0, attempt))
}

module.exports = {
	STATE_COLOURS,
	STATES,
	MINUS,
	VARIABLES,
	colourNumber,
	offsetText,
	countParts,
	variablesFrom,
	changedValues,
	feedbackHolds,
	feedbacksTouched,
	applyFeedMessage,
	parseSeconds,
	commandFor,
	answerOutcome,
	backoffDelay,
}
