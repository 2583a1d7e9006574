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

function dsp_run (_, _, n_samples)
	local ob = {}
	local step = math.floor (rate / 4)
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
		local ch = k % 3
		if playing >= 0 then
			ob[#ob + 1] = { ["time"] = t + 1, ["data"] = { 0x80 + (playing % 3), 48 + playing % 12, 0 } }
		end
		ob[#ob + 1] = { ["time"] = t + 1, ["data"] = { 0x90 + ch, 48 + k % 12, 100 } }
		playing = k
	end
	return ob
end
