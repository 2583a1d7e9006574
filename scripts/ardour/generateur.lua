ardour {
	["type"]    = "dsp",
	name        = "ULVEX test notes",
	category    = "Instrument",
	license     = "MIT",
	author      = "Pelmar",
	description = [[A note every quarter second on channels 1 to 3, for the export test.]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

local rate = 48000
local pos = 0
local playing = -1

function dsp_init (sr)
	rate = sr
end

-- Ardour takes the events from the global table "midiout" (times from 1 to n_samples); what
-- dsp_run returns is ignored.
function dsp_run (_, _, n_samples)
	local step = math.floor (rate / 4)
	local n = 0
	local t = 0
	while t < n_samples do
		local next_edge = step - (pos % step)
		if next_edge >= n_samples - t then
			pos = pos + (n_samples - t)
			break
		end
		t = t + next_edge
		pos = pos + next_edge
		local k = math.floor (pos / step)
		if playing >= 0 then
			n = n + 1
			midiout[n] = { ["time"] = t + 1, ["data"] = { 0x80 + (playing % 3), 48 + playing % 12, 0 } }
		end
		n = n + 1
		midiout[n] = { ["time"] = t + 1, ["data"] = { 0x90 + k % 3, 48 + k % 12, 100 } }
		playing = k
	end
end
