-- A session of neovim's own language client with vynlq-lsp: opens a formula file, waits for the
-- server's diagnostics, asks for completion after "Hole." and for the hover text of "Hole",
-- and writes what it received as JSON into the file VYNLQ_OUT, then quits.
local server = os.getenv('VYNLQ_LSP')
local kb = os.getenv('VYNLQ_KB')
local file = os.getenv('VYNLQ_FILE')
local out = os.getenv('VYNLQ_OUT')
local results = {}

local function finish()
  local handle = io.open(out, 'w')
  handle:write(vim.fn.json_encode(results))
  handle:close()
  vim.cmd('qall!')
end

local ok, problem = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buffer = vim.api.nvim_get_current_buf()
  local client = vim.lsp.start_client({ name = 'vynlq', cmd = { server, kb }, root_dir = vim.fn.fnamemodify(file, ':h') })
  assert(client, 'the client did not start')
  vim.lsp.buf_attach_client(buffer, client)
  assert(vim.wait(20000, function() return #vim.diagnostic.get(buffer) > 0 end, 20), 'no diagnostics arrived')

  results.diagnostics = {}
  for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(results.diagnostics, { line = diagnostic.lnum, col = diagnostic.col, message = diagnostic.message,
                                        severity = diagnostic.severity })
  end

  local uri = vim.uri_from_bufnr(buffer)
  local function ask(method, params)
    local answers = vim.lsp.buf_request_sync(buffer, method, params, 20000)
    assert(answers and answers[client], method .. ': no answer')
    assert(not answers[client].err, method .. ': ' .. vim.inspect(answers[client].err))
    return answers[client].result
  end
  -- The second line is "Result = Hole."; its end is after the dot.
  local completion = ask('textDocument/completion', { textDocument = { uri = uri }, position = { line = 1, character = 14 } })
  results.completion = {}
  for _, item in ipairs(completion.items or completion) do table.insert(results.completion, item.label) end

  local hover = ask('textDocument/hover', { textDocument = { uri = uri }, position = { line = 1, character = 10 } })
  results.hover = hover and hover.contents.value or vim.NIL

  vim.lsp.stop_client(client)
end)
if not ok then results.error = tostring(problem) end
finish()
