// SPDX-License-Identifier: GPL-3.0-or-later
'use strict'

const { describe, it } = require('node:test')
const assert = require('node:assert/strict')
const L = require('../src/logic')

const cues = [
	{ number: 1, title: 'Welcome', speaker: 'Ada' },
	{ number: 2, title: 'Keynote', speaker: 'Grace' },
	{ number: 3, title: 'Q&A', speaker: '' },
]

function stateOf(fields) {
	return {
		time: '00:05:00',
		count: 300,
		state: 'stopped',
		colour: '#C0C0C0',
		blackout: false,
		attention: { showing: false },
		message: { text: '', visible: false },
		screens: { fullScreen: false, fitTime: true, fitMessage: false },
		show: null,
		seq: 4,
		...fields,
	}
}

describe('feed: whole state, changes and resync', () => {
	const held = stateOf({ show: { file: 'a.csv', current: 1, next: 2, offset: 10, cues } })
	const cases = [
		{
			name: 'a whole state replaces what is held and takes its seq',
			held,
			message: { type: 'state', seq: 9, state: { time: '00:01:00', state: 'running', seq: 9 } },
			expect: (r) => {
				assert.equal(r.resync, false)
				assert.deepEqual(r.state, { time: '00:01:00', state: 'running', seq: 9 })
			},
		},
		{
			name: 'the next seq merges the changed top-level fields only',
			held,
			message: { type: 'change', seq: 5, changes: { time: '00:04:59', count: 299 } },
			expect: (r) => {
				assert.equal(r.state.time, '00:04:59')
				assert.equal(r.state.count, 299)
				assert.equal(r.state.state, 'stopped')
				assert.equal(r.state.seq, 5)
				assert.deepEqual(r.changed.sort(), ['count', 'time'])
			},
		},
		{
			name: 'showChanges merge into the open show, keeping its cues',
			held,
			message: { type: 'change', seq: 5, changes: {}, showChanges: { offset: 11 } },
			expect: (r) => {
				assert.equal(r.state.show.offset, 11)
				assert.equal(r.state.show.cues.length, 3)
				assert.equal(held.show.offset, 10, 'the held state is not changed in place')
				assert.deepEqual(r.changed, ['show'])
			},
		},
		{
			name: 'a show that closes comes whole as null',
			held,
			message: { type: 'change', seq: 5, changes: { show: null } },
			expect: (r) => assert.equal(r.state.show, null),
		},
		{
			name: 'a skipped seq asks for the whole state again',
			held,
			message: { type: 'change', seq: 6, changes: { time: 'x' } },
			expect: (r) => {
				assert.equal(r.resync, true)
				assert.equal(r.state, held)
			},
		},
		{ name: 'a repeated seq asks for resync', held, message: { type: 'change', seq: 4, changes: {} }, expect: (r) => assert.equal(r.resync, true) },
		{ name: 'a change before any state asks for resync', held: null, message: { type: 'change', seq: 1, changes: {} }, expect: (r) => assert.equal(r.resync, true) },
		{
			name: 'showChanges while no show is held asks for resync',
			held: stateOf({}),
			message: { type: 'change', seq: 5, changes: {}, showChanges: { offset: 3 } },
			expect: (r) => assert.equal(r.resync, true),
		},
		{
			name: 'an answer leaves the state alone',
			held,
			message: { type: 'answer', status: 200, state: { time: 'nope' } },
			expect: (r) => {
				assert.equal(r.state, held)
				assert.deepEqual(r.changed, [])
			},
		},
	]
	for (const c of cases) it(c.name, () => c.expect(L.applyFeedMessage(c.held, c.message)))
})

describe('variables from the state', () => {
	const cases = [
		{
			name: 'a counting timer without a show',
			state: stateOf({ time: '00:04:59', count: 299, state: 'running', message: { text: 'Wrap up', visible: true } }),
			expect: { time: '00:04:59', count: 299, sign: '', hours: '0', minutes: '04', seconds: '59', state: 'running', message: 'Wrap up', message_visible: 'true', cue_title: '', next_title: '', offset: '', offset_seconds: '' },
		},
		{
			name: 'an expired count over an hour keeps its sign apart',
			state: stateOf({ time: '-01:00:05', count: -3605, state: 'expired' }),
			expect: { sign: '-', hours: '1', minutes: '00', seconds: '05', state: 'expired' },
		},
		{
			name: 'a show behind its schedule',
			state: stateOf({ show: { current: 2, next: 3, offset: 150, cues } }),
			expect: { cue_title: 'Keynote', cue_speaker: 'Grace', next_title: 'Q&A', next_speaker: '', offset: '+02:30', offset_seconds: 150 },
		},
		{
			name: 'a show ahead of its schedule by over an hour, at its last cue',
			state: stateOf({ show: { current: 3, next: 0, offset: -3725, cues } }),
			expect: { cue_title: 'Q&A', next_title: '', next_speaker: '', offset: `${L.MINUS}1:02:05`, offset_seconds: -3725 },
		},
		{
			name: 'a show without a schedule for the cue, nothing loaded',
			state: stateOf({ show: { current: 0, next: 1, offset: null, cues } }),
			expect: { cue_title: '', next_title: 'Welcome', offset: '', offset_seconds: '' },
		},
		{ name: 'an offset of zero is on time', state: stateOf({ show: { current: 1, next: 2, offset: 0, cues } }), expect: { offset: '+00:00', offset_seconds: 0 } },
		{ name: 'no state empties every variable', state: null, expect: Object.fromEntries(L.VARIABLES.map((v) => [v.variableId, ''])) },
	]
	for (const c of cases) {
		it(c.name, () => {
			const values = L.variablesFrom(c.state)
			assert.deepEqual(Object.keys(values).sort(), L.VARIABLES.map((v) => v.variableId).sort(), 'every defined variable gets a value')
			for (const [id, value] of Object.entries(c.expect)) assert.equal(values[id], value, id)
		})
	}

	it('only changed values are handed on', () => {
		const before = L.variablesFrom(stateOf({}))
		const after = L.variablesFrom(stateOf({ time: '00:04:59', count: 299 }))
		assert.deepEqual(L.changedValues(before, after), { time: '00:04:59', count: 299, seconds: '59', minutes: '04' })
		assert.deepEqual(L.changedValues(null, after), after)
	})
})

describe('feedbacks', () => {
	const show = (offset) => stateOf({ show: { current: 1, next: 2, offset, cues } })
	const cases = [
		['state matches', 'state', { state: 'paused' }, stateOf({ state: 'paused' }), true],
		['state differs', 'state', { state: 'running' }, stateOf({ state: 'warning' }), false],
		['blackout on', 'blackout', {}, stateOf({ blackout: true }), true],
		['blackout off', 'blackout', {}, stateOf({}), false],
		['attention showing', 'attention', {}, stateOf({ attention: { showing: true } }), true],
		['message showing', 'message_showing', {}, stateOf({ message: { text: 'x', visible: true } }), true],
		['message typed but not showing', 'message_showing', {}, stateOf({ message: { text: 'x', visible: false } }), false],
		['over by more than N', 'schedule', { direction: 'over', seconds: 60 }, show(61), true],
		['over by exactly N is not more', 'schedule', { direction: 'over', seconds: 60 }, show(60), false],
		['ahead is not over', 'schedule', { direction: 'over', seconds: 0 }, show(-30), false],
		['under by more than N', 'schedule', { direction: 'under', seconds: 10 }, show(-11), true],
		['behind is not under', 'schedule', { direction: 'under', seconds: 0 }, show(30), false],
		['no schedule is neither', 'schedule', { direction: 'over', seconds: 0 }, show(null), false],
		['no show is neither', 'schedule', { direction: 'under', seconds: 0 }, stateOf({}), false],
		['not connected holds nothing', 'blackout', {}, null, false],
	]
	for (const [name, id, options, state, expected] of cases) {
		it(name, () => assert.equal(L.feedbackHolds(id, options, state), expected))
	}

	it('a change re-checks only the feedbacks that read its fields', () => {
		assert.deepEqual(L.feedbacksTouched(['time', 'count', 'pie']), [])
		assert.deepEqual(L.feedbacksTouched(['colour', 'state']).sort(), ['state', 'time_colour'])
		assert.deepEqual(L.feedbacksTouched(['show']), ['schedule'])
	})

	it('the default colours are the timer\u2019s [Colours] defaults as #RRGGBB', () => {
		// Stop 0xC0C0C0, Run 0x008000, Warn 0x00FFFF, Pause 0xFF0000, Expired 0x0000FF, as 0x00BBGGRR.
		const bgr = { stopped: 0xc0c0c0, running: 0x008000, warning: 0x00ffff, paused: 0xff0000, expired: 0x0000ff }
		for (const [state, value] of Object.entries(bgr)) {
			const rgb = ((value & 0xff) << 16) | (value & 0xff00) | ((value >> 16) & 0xff)
			assert.equal(L.colourNumber(L.STATE_COLOURS[state]), rgb, state)
		}
		assert.equal(L.colourNumber('red'), 0)
	})
})

describe('actions as commands', () => {
	const state = stateOf({})
	const cases = [
		['run', {}, { command: 'run' }],
		['pause', {}, { command: 'pause' }],
		['setstart', {}, { command: 'setstart' }],
		['jump', {}, { command: 'jump' }],
		['restart', {}, { command: 'restart' }],
		['next', {}, { command: 'next' }],
		['previous', {}, { command: 'previous' }],
		['runnext', {}, { command: 'runnext' }],
		['message_clear', {}, { command: 'message/clear' }],
		['message', { text: 'Wrap up' }, { command: 'message', text: 'Wrap up' }],
		['message', { text: '   ' }, { error: 'the message is empty' }],
		['times', { start: '5:00', warning: '60', autoPause: '' }, { command: 'times', start: 300, warning: 60 }],
		['times', { start: '1:02:03' }, { command: 'times', start: 3723 }],
		['times', { autoPause: '0' }, { command: 'times', autoPause: 0 }],
		['times', { start: '', warning: '' }, { error: 'no time is given' }],
		['times', { start: '5:75' }, { error: '"5:75" is not a time (seconds, M:SS or H:MM:SS)' }],
		['times', { start: '-5' }, { error: '"-5" is not a time (seconds, M:SS or H:MM:SS)' }],
		['screen', { name: ' HDMI-1 ' }, { command: 'screen', name: 'HDMI-1' }],
		['screen', { name: '' }, { command: 'screen', name: '' }],
		['fullscreen', { on: 'on' }, { command: 'fullscreen', on: true }],
		['fittime', { on: 'off' }, { command: 'fittime', on: false }],
		['fullscreen', { on: 'toggle' }, { command: 'fullscreen', on: true }],
		['fittime', { on: 'toggle' }, { command: 'fittime', on: false }],
		['load', { by: 'number', number: 3 }, { command: 'load', number: 3 }],
		['load', { by: 'number', number: 0 }, { error: 'the cue number must be a whole number from 1' }],
		['load', { by: 'title', title: ' Keynote ', number: 2 }, { command: 'load', title: 'Keynote' }],
		['load', { by: 'title', title: '' }, { error: 'no cue title is given' }],
		['addminute', {}, { command: 'addminute' }],
		['takeminute', {}, { command: 'takeminute' }],
		['attention', {}, { command: 'attention' }],
		['blackout', { on: 'on' }, { command: 'blackout', on: true }],
		['blackout', { on: 'off' }, { command: 'blackout', on: false }],
		['blackout', { on: 'toggle' }, { command: 'blackout', on: !state.blackout }],
		['dim', {}, { error: 'unknown action "dim"' }],
	]
	for (const [id, options, expected] of cases) {
		it(`${id} ${JSON.stringify(options)}`, () => assert.deepEqual(L.commandFor(id, options, state), expected))
	}
	it('a toggle without a known state is refused rather than guessed', () => {
		assert.ok(L.commandFor('fitmessage', { on: 'toggle' }, null).error)
	})
})

describe('answers', () => {
	const cases = [
		[{ status: 200, command: 'run' }, 'ok'],
		[{ status: 409, command: 'pause', error: 'the counter is not running' }, 'refused', 'pause refused: the counter is not running (409)'],
		[{ status: 401, command: 'run', error: 'wrong PIN' }, 'auth', 'run: wrong PIN (401)'],
		[{ status: 401, command: 'run', error: 'a PIN is needed' }, 'auth'],
		[{ status: 403, command: 'run', error: 'too many wrong PINs from this address; try again later' }, 'auth'],
		[{ status: 403, command: 'run', error: 'the timer takes commands from this computer only' }, 'refused'],
		[{ status: 400, command: 'times', error: '"start" must be whole seconds from 0 to 359999' }, 'error'],
		[{ status: 404, command: 'nope', error: 'unknown command' }, 'error'],
	]
	for (const [answer, kind, text] of cases) {
		it(`${answer.status} ${answer.error || ''}`, () => {
			const outcome = L.answerOutcome(answer)
			assert.equal(outcome.kind, kind)
			if (text) assert.equal(outcome.text, text)
		})
	}

	it('back-off doubles from 0.5 s and stays under 3 s', () => {
		assert.deepEqual([0, 1, 2, 3, 4, 10].map(L.backoffDelay), [500, 1000, 2000, 2500, 2500, 2500])
	})
})
