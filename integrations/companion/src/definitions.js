// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons' actions, feedbacks and presets. The actions build their commands with
// logic.commandFor, and the feedbacks read the client's state with logic.feedbackHolds.
'use strict'

const { STATE_COLOURS, STATES, colourNumber, commandFor, feedbackHolds } = require('./logic')

const WHITE = 0xffffff
const BLACK = 0x000000

const ON_OFF = [
	{ id: 'on', label: 'On' },
	{ id: 'off', label: 'Off' },
	{ id: 'toggle', label: 'Toggle' },
]

const TIME_HINT = 'seconds, M:SS or H:MM:SS; empty leaves it as it is'

// Each action of the timer's remote: id, label, the options that become its arguments.
const ACTIONS = {
	run: { name: 'Run', options: [] },
	pause: { name: 'Pause', options: [] },
	setstart: { name: 'Set Start', options: [] },
	jump: { name: 'Jump', options: [] },
	restart: { name: 'Quick restart', options: [] },
	addminute: { name: 'Add a minute', options: [] },
	takeminute: { name: 'Take a minute', options: [] },
	blackout: { name: 'Display: blackout', options: [{ type: 'dropdown', id: 'on', label: 'Blackout', default: 'toggle', choices: ON_OFF }] },
	attention: { name: 'Display: attention blink', options: [] },
	message: {
		name: 'Message: send',
		options: [{ type: 'textinput', id: 'text', label: 'Text (one line, at most 1000 characters)', default: '', useVariables: true }],
	},
	message_clear: { name: 'Message: clear', options: [] },
	times: {
		name: 'Times: set start, warning, auto pause',
		options: [
			{ type: 'textinput', id: 'start', label: `Start (${TIME_HINT})`, default: '5:00', useVariables: true },
			{ type: 'textinput', id: 'warning', label: `Warning (${TIME_HINT})`, default: '', useVariables: true },
			{ type: 'textinput', id: 'autoPause', label: `Auto pause (${TIME_HINT})`, default: '', useVariables: true },
		],
	},
	screen: {
		name: 'Display: screen',
		options: [{ type: 'textinput', id: 'name', label: 'Screen name (e.g. HDMI-1; empty for As Placed)', default: '', useVariables: true }],
	},
	fullscreen: { name: 'Display: full screen', options: [{ type: 'dropdown', id: 'on', label: 'Full screen', default: 'toggle', choices: ON_OFF }] },
	fittime: { name: 'Display: fit time to window', options: [{ type: 'dropdown', id: 'on', label: 'Fit time', default: 'toggle', choices: ON_OFF }] },
	fitmessage: {
		name: 'Display: fit message to window',
		options: [{ type: 'dropdown', id: 'on', label: 'Fit message', default: 'toggle', choices: ON_OFF }],
	},
	previous: { name: 'Show: previous cue', options: [] },
	next: { name: 'Show: next cue', options: [] },
	runnext: { name: 'Show: run next cue', options: [] },
	load: {
		name: 'Show: load cue',
		options: [
			{
				type: 'dropdown',
				id: 'by',
				label: 'Cue by',
				default: 'number',
				choices: [
					{ id: 'number', label: 'Number' },
					{ id: 'title', label: 'Title' },
				],
			},
			{ type: 'number', id: 'number', label: 'Number', default: 1, min: 1, max: 9999, isVisible: (o) => o.by !== 'title' },
			{ type: 'textinput', id: 'title', label: 'Title', default: '', useVariables: true, isVisible: (o) => o.by === 'title' },
		],
	},
}

const TEXT_OPTIONS = new Set(['text', 'start', 'warning', 'autoPause', 'name', 'title'])

function actionDefinitions(instance) {
	const definitions = {}
	for (const [id, action] of Object.entries(ACTIONS)) {
		definitions[id] = {
			name: action.name,
			options: action.options,
			callback: async (event, context) => {
				const options = { ...event.options }
				for (const key of Object.keys(options)) {
					if (TEXT_OPTIONS.has(key) && typeof options[key] === 'string' && context && context.parseVariablesInString) {
						options[key] = await context.parseVariablesInString(options[key])
					}
				}
				const client = instance.client
				const command = commandFor(id, options, client && client.state)
				if (command.error) {
					instance.log('warn', `${action.name}: ${command.error}`)
					return
				}
				if (client) await client.send(command)
			},
		}
	}
	return definitions
}

function feedbackDefinitions(instance) {
	const state = () => instance.client && instance.client.state
	const boolean = (name, description, defaultStyle, options, id) => ({
		type: 'boolean',
		name,
		description,
		defaultStyle,
		options,
		callback: (feedback) => feedbackHolds(id, feedback.options, state()),
	})
	const definitions = {
		state: boolean(
			'Counter state',
			'The counter is in the chosen state (the style defaults to the timer\u2019s colour for it)',
			{ color: BLACK, bgcolor: colourNumber(STATE_COLOURS.running) },
			[{ type: 'dropdown', id: 'state', label: 'State', default: 'running', choices: STATES.map((s) => ({ id: s, label: s[0].toUpperCase() + s.slice(1) })) }],
			'state'
		),
		blackout: boolean('Blackout on', 'The display window is blacked out', { color: WHITE, bgcolor: BLACK }, [], 'blackout'),
		attention: boolean('Attention showing', 'The attention signal is showing', { color: WHITE, bgcolor: colourNumber('#FF0000') }, [], 'attention'),
		message_showing: boolean('Message showing', 'A message is on the display', { color: BLACK, bgcolor: colourNumber('#FFFF00') }, [], 'message_showing'),
		schedule: boolean(
			'Off the schedule',
			'The show runs behind (over) or ahead of (under) its schedule by more than the given seconds',
			{ color: WHITE, bgcolor: colourNumber('#FF0000') },
			[
				{
					type: 'dropdown',
					id: 'direction',
					label: 'Direction',
					default: 'over',
					choices: [
						{ id: 'over', label: 'Over (behind the schedule)' },
						{ id: 'under', label: 'Under (ahead of the schedule)' },
					],
				},
				{ type: 'number', id: 'seconds', label: 'By more than (seconds)', default: 60, min: 0, max: 86400 },
			],
			'schedule'
		),
		time_colour: {
			type: 'advanced',
			name: 'Time in the state\u2019s colour',
			description: 'The text takes the colour the display window gives the time now',
			options: [],
			callback: () => {
				const s = state()
				return s && s.colour ? { color: colourNumber(s.colour) } : {}
			},
		},
	}
	// One preset-ready feedback a state, each with that state's colour as its style.
	for (const s of STATES) {
		definitions[`state_${s}`] = boolean(
			`Counter ${s}`,
			`The counter is ${s}`,
			{ color: s === 'warning' || s === 'stopped' ? BLACK : WHITE, bgcolor: colourNumber(STATE_COLOURS[s]) },
			[],
			'state'
		)
		definitions[`state_${s}`].callback = () => feedbackHolds('state', { state: s }, state())
	}
	return definitions
}

function button(category, name, text, actionId, options, feedbacks = []) {
	return {
		type: 'button',
		category,
		name,
		style: { text, size: 'auto', color: WHITE, bgcolor: BLACK },
		feedbacks,
		steps: [{ down: [{ actionId, options }], up: [] }],
	}
}

function presetDefinitions(moduleId) {
	return {
		run: button('Counter', 'Run', 'RUN', 'run', {}, [{ feedbackId: 'state_running', options: {}, style: { bgcolor: colourNumber(STATE_COLOURS.running), color: WHITE } }]),
		pause: button('Counter', 'Pause', 'PAUSE', 'pause', {}, [{ feedbackId: 'state_paused', options: {}, style: { bgcolor: colourNumber(STATE_COLOURS.paused), color: WHITE } }]),
		setstart: button('Counter', 'Set Start', 'SET\\nSTART', 'setstart', {}),
		jump: button('Counter', 'Jump', 'JUMP', 'jump', {}),
		restart: button('Counter', 'Quick restart', 'RE-\\nSTART', 'restart', {}),
		addminute: button('Counter', 'Add a minute', '+1\\nMIN', 'addminute', {}),
		takeminute: button('Counter', 'Take a minute', '\u22121\\nMIN', 'takeminute', {}),
		blackout: button('Display', 'Blackout', 'BLACK\\nOUT', 'blackout', { on: 'toggle' }, [
			{ feedbackId: 'blackout', options: {}, style: { bgcolor: colourNumber('#FFFF00'), color: BLACK } },
		]),
		attention: button('Display', 'Attention', 'ATTEN-\\nTION', 'attention', {}, [
			{ feedbackId: 'attention', options: {}, style: { bgcolor: colourNumber('#FF0000'), color: WHITE } },
		]),
		time: {
			type: 'button',
			category: 'Counter',
			name: 'Time in the state\u2019s colour',
			style: { text: `$(${moduleId}:time)`, size: 'auto', color: colourNumber(STATE_COLOURS.stopped), bgcolor: BLACK },
			feedbacks: [{ feedbackId: 'time_colour', options: {} }],
			steps: [{ down: [], up: [] }],
		},
		message_clear: button('Message', 'Clear message', 'CLEAR\\nMSG', 'message_clear', {}, [
			{ feedbackId: 'message_showing', options: {}, style: { bgcolor: colourNumber('#FFFF00'), color: BLACK } },
		]),
		previous: button('Show', 'Previous cue', 'PREV', 'previous', {}),
		next: button('Show', 'Next cue', 'NEXT', 'next', {}),
		runnext: button('Show', 'Run next cue', 'RUN\\nNEXT', 'runnext', {}),
		cue: {
			type: 'button',
			category: 'Show',
			name: 'Current cue and offset',
			style: { text: `$(${moduleId}:cue_title)\\n$(${moduleId}:offset)`, size: 'auto', color: WHITE, bgcolor: BLACK },
			feedbacks: [{ feedbackId: 'schedule', options: { direction: 'over', seconds: 60 }, style: { bgcolor: colourNumber('#FF0000'), color: WHITE } }],
			steps: [{ down: [], up: [] }],
		},
	}
}

module.exports = { ACTIONS, actionDefinitions, feedbackDefinitions, presetDefinitions }
