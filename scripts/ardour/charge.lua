ardour {
	["type"]    = "dsp",
	name        = "ULVEX test load",
	category    = "Instrument",
	license     = "MIT",
	author      = "Pelmar",
	description = [[Spends a set CPU time per cycle and outputs only a click per note received: a
stand-in for ULVEX in the export test, to tell the host's timing from the plug-in's own code.]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, audio_in = 0, audio_out = 2 } }
end

-- iterations per sample, a parameter so the load can match a measured ULVEX cycle
function dsp_params ()
	return { { ["type"] = "input", name = "Iterations per sample", min = 0, max = 1000, default = 40, integer = true } }
end

function dsp_init (_) end

function dsp_run (_, outs, n_samples)
	local per_sample = CtrlPorts:array ()[1]
	local x = 0
	for i = 1, n_samples * per_sample do
		x = x + math.sin (i)
	end
	for c = 1, #outs do
		ARDOUR.DSP.memset (outs[c], 0, n_samples)
	end
	-- a click for each note received, so an export shows that the notes arrive
	for _, e in pairs (midiin) do
		local d = e["data"]
		if #d == 3 and d[1] >= 0x90 and d[1] < 0xa0 then
			outs[1]:array ()[e["time"]] = 0.5
		end
	end
	if x ~= x then print ("nan") end
end
