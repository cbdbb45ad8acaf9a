// SPDX-License-Identifier: GPL-3.0-or-later
// The Companion instance: its connection settings, and the client that does the work.
'use strict'

const { InstanceBase, runEntrypoint } = require('@companion-module/base')
const { QuorvaneClient } = require('./client')
const { VARIABLES } = require('./logic')
const { actionDefinitions, feedbackDefinitions, presetDefinitions } = require('./definitions')

class QuorvaneInstance extends InstanceBase {
	constructor(internal) {
		super(internal)
		this.client = null
	}

	async init(config) {
		this.setActionDefinitions(actionDefinitions(this))
		this.setFeedbackDefinitions(feedbackDefinitions(this))
		this.setVariableDefinitions(VARIABLES)
		this.setPresetDefinitions(presetDefinitions(this.label))
		this.connect(config)
	}

	async configUpdated(config) {
		this.connect(config)
	}

	async destroy() {
		if (this.client) this.client.stop()
		this.client = null
	}

	connect(config) {
		if (this.client) this.client.stop()
		this.client = new QuorvaneClient(this, config)
		this.client.start()
	}

	getConfigFields() {
		return [
			{
				type: 'static-text',
				id: 'info',
				width: 12,
				label: 'Remote control',
				value: 'Switch the remote on in the timer\u2019s View > Remote Control... From another computer, choose "Other computers" there and give the PIN here.',
			},
			{ type: 'textinput', id: 'host', label: 'Host', width: 8, default: '127.0.0.1' },
			{ type: 'number', id: 'port', label: 'Port', width: 4, default: 4610, min: 1, max: 65535 },
			{ type: 'textinput', id: 'pin', label: 'PIN (needed from another computer)', width: 6, default: '' },
		]
	}
}

runEntrypoint(QuorvaneInstance, [])
