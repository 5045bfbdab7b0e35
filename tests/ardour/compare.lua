-- Compares 32-bit float WAV files sample for sample, bit for bit, for the Ardour checks
-- (scripts/checks/lv2-ardour.sh, scripts/checks/vst3-ardour.sh):
--
--   ardour7-lua compare.lua [any-zero-sign] REFERENCE.wav FILE.wav...
--
-- The FILEs together hold REFERENCE's channels in order (one stereo file, or a mono file per
-- channel as Ardour's bounce writes them), at the same rate and of the same length. The data are
-- read as the files hold them: tools that convert through integers (sox works in 32-bit integers)
-- would clip what goes above full scale and round away the lowest bits of quiet samples.
-- any-zero-sign lets a zero stand for a zero of the other sign, and nothing else: for a file
-- that went through a mix, where -0 added to the +0 of an empty buffer comes out as +0.
-- Prints one line and exits 0 when every sample has the same bits (or is such a zero), 1
-- otherwise.

local function fail(message)
    print("compare: " .. message)
    os.exit(1)
end

-- The format and the sample data of a float WAV file (RIFF or RF64; plain or extensible format).
local function read_wav(path)
    local f = io.open(path, "rb")
    if not f then fail("cannot open " .. path) end
    local bytes = f:read("a")
    f:close()
    local riff = bytes:sub(1, 4)
    if (riff ~= "RIFF" and riff ~= "RF64") or bytes:sub(9, 12) ~= "WAVE" then
        fail(path .. " is not a WAV file")
    end
    local wav, pos, ds64 = { path = path }, 13, nil
    while pos + 8 <= #bytes + 1 do
        local id, size = bytes:sub(pos, pos + 3), string.unpack("<I4", bytes, pos + 4)
        local body = pos + 8
        if id == "ds64" then
            ds64 = string.unpack("<I8", bytes, body + 8)
        elseif id == "fmt " then
            local tag, channels, rate, _, _, bits = string.unpack("<I2I2I4I4I2I2", bytes, body)
            if tag == 0xFFFE then tag = string.unpack("<I2", bytes, body + 24) end
            wav.tag, wav.channels, wav.rate, wav.bits = tag, channels, rate, bits
        elseif id == "data" then
            if size == 0xFFFFFFFF and ds64 then size = ds64 end
            wav.data = bytes:sub(body, math.min(#bytes, body + size - 1))
            break
        end
        pos = body + size + (size % 2)
    end
    if not wav.tag or not wav.data then fail(path .. " has no format or no data") end
    if wav.tag ~= 3 or wav.bits ~= 32 then
        fail(string.format("%s is not 32-bit float (format %d, %d bits)", path, wav.tag, wav.bits))
    end
    wav.frames = #wav.data // (4 * wav.channels)
    return wav
end

local any_zero_sign = arg[1] == "any-zero-sign"
local first_file = any_zero_sign and 2 or 1
if #arg < first_file + 1 then
    fail("usage: compare.lua [any-zero-sign] REFERENCE.wav FILE.wav...")
end
local reference = read_wav(arg[first_file])
local files, channels = {}, 0
for i = first_file + 1, #arg do
    local w = read_wav(arg[i])
    if w.rate ~= reference.rate then
        fail(string.format("%s runs at %d Hz, the reference at %d Hz", w.path, w.rate,
            reference.rate))
    end
    if w.frames ~= reference.frames then
        fail(string.format("%s has %d samples per channel, the reference %d", w.path, w.frames,
            reference.frames))
    end
    files[#files + 1] = w
    channels = channels + w.channels
end
if channels ~= reference.channels then
    fail(string.format("the files hold %d channels, the reference %d", channels,
        reference.channels))
end

-- The two zeros' bit patterns.
local ZEROS = { [string.pack("<f", 0.0)] = true, [string.pack("<f", -0.0)] = true }
local differing, zero_signs, first, largest = 0, 0, nil, 0.0
if #files == 1 and files[1].data == reference.data then
    differing = 0
else
    -- Channel by channel: where reference channel c lies in which file, at which channel.
    local c = 0
    for _, w in ipairs(files) do
        for k = 0, w.channels - 1 do
            local rstride, wstride = 4 * reference.channels, 4 * w.channels
            for n = 0, reference.frames - 1 do
                local rp, wp = n * rstride + 4 * c + 1, n * wstride + 4 * k + 1
                local want, got = reference.data:sub(rp, rp + 3), w.data:sub(wp, wp + 3)
                if want ~= got and any_zero_sign and ZEROS[want] and ZEROS[got] then
                    zero_signs = zero_signs + 1
                elseif want ~= got then
                    differing = differing + 1
                    local a, b = string.unpack("<f", want), string.unpack("<f", got)
                    if not first then first = { n, c, a, b } end
                    local d = math.abs(a - b)
                    if d > largest or d ~= d then largest = d end
                end
            end
            c = c + 1
        end
    end
end

local total = reference.frames * reference.channels
-- A silent reference would make any silent file pass.
local peak = 0.0
for n = 1, #reference.data - 3, 4 do
    peak = math.max(peak, math.abs(string.unpack("<f", reference.data, n)))
end
if peak == 0.0 then fail(arg[first_file] .. " is silent") end
if differing == 0 then
    local zeros = ""
    if zero_signs > 0 then
        zeros = string.format(" but for %d zeros of the other sign", zero_signs)
    end
    print(string.format("compare: identical: %d samples x %d channels at %d Hz (peak %.3f), "
        .. "every bit the same%s", reference.frames, reference.channels, reference.rate, peak,
        zeros))
    os.exit(0)
end
fail(string.format("%d of %d samples differ; the first at sample %d of channel %d (reference %.9g,"
    .. " Ardour %.9g); the largest difference %.3g", differing, total, first[1], first[2] + 1,
    first[3], first[4], largest))
