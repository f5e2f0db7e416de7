-- The hosted backend that Quillora's account and sync talk to: the encrypted record
-- tables, the wrapped master key, the device registry and its two procedures.
--
-- Every row belongs to one user and row-level security shows, changes and removes only
-- the signed-in user's own rows (auth.uid()). The server sees ciphertext and times only.
-- The script is idempotent: applying it again upgrades a project in place. Removing an
-- account (auth.users) removes all of its rows.

-- ---------------------------------------------------------------------------------
-- The server's change stamp: set from the server's own clock on every insert and
-- update, whatever the client sends, so pulls can follow it without trusting clocks.
create or replace function public.quillora_stamp_server_update()
returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.server_updated_at := clock_timestamp();
  return new;
end;
$$;

-- A write never takes a record back to an older state: an upsert or update whose
-- updated_at is older than the stored one keeps the stored row (a device that was offline
-- pushing an edit made before the one already here). Only the change stamp moves, so that
-- the row passes that device's pull cursor and it takes the newer state at its next pull.
-- Equal times take the write. Deletions carry their time in updated_at and are decided
-- the same way.
create or replace function public.quillora_keep_newer_record()
returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if new.updated_at < old.updated_at then
    return old;
  end if;
  return new;
end;
$$;

-- A link's state is as new as its latest change: its removal when it is removed, else
-- its creation (a link added again after a removal is alive again).
create or replace function public.quillora_keep_newer_link()
returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if coalesce(new.deleted_at, new.created_at) < coalesce(old.deleted_at, old.created_at) then
    return old;
  end if;
  return new;
end;
$$;

-- ---------------------------------------------------------------------------------
-- Encrypted records. `id` is the record's id on every device; a note, tag, task or
-- project is one row, its content the sealed `ciphertext`. Ids are unique across users:
-- an upsert that meets another user's id is refused by the policies below.
create table if not exists public.sync_projects (
  id text primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  ciphertext text,
  is_system boolean not null default false,
  created_at timestamptz,
  updated_at timestamptz,
  deleted_at timestamptz,
  server_updated_at timestamptz not null default clock_timestamp()
);

create table if not exists public.sync_tags (
  id text primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  ciphertext text,
  usage_count integer not null default 0,
  created_at timestamptz,
  updated_at timestamptz,
  deleted_at timestamptz,
  server_updated_at timestamptz not null default clock_timestamp()
);

create table if not exists public.sync_notes (
  id text primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  ciphertext text,
  project_id text,
  created_at timestamptz,
  updated_at timestamptz,
  deleted_at timestamptz,
  server_updated_at timestamptz not null default clock_timestamp()
);

create table if not exists public.sync_tasks (
  id text primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  ciphertext text,
  note_id text,
  is_completed boolean not null default false,
  created_at timestamptz,
  updated_at timestamptz,
  deleted_at timestamptz,
  server_updated_at timestamptz not null default clock_timestamp()
);

-- A link between a note and a tag, unique per user (the client's conflict target is
-- "user_id,note_id,tag_id"); a removed link keeps its row with `deleted_at` set.
create table if not exists public.sync_note_tags (
  id bigint generated always as identity primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  note_id text not null,
  tag_id text not null,
  created_at timestamptz,
  deleted_at timestamptz,
  server_updated_at timestamptz not null default clock_timestamp(),
  constraint sync_note_tags_user_note_tag_key unique (user_id, note_id, tag_id)
);

-- ---------------------------------------------------------------------------------
-- The master key, wrapped under the user's passphrase: one row per user (the primary
-- key), inserted once by the first device and never changed by a client. A second
-- insert is a unique violation, which tells a racing second set-up to unlock instead.
create table if not exists public.encrypted_master_keys (
  user_id uuid primary key default auth.uid() references auth.users (id) on delete cascade,
  wrapped_key text not null,
  salt text not null,
  algo text not null default 'argon2id-aesgcm-v1',
  created_at timestamptz not null default now()
);

-- The devices that may sync, written only by the two procedures below.
create table if not exists public.sync_devices (
  user_id uuid not null references auth.users (id) on delete cascade,
  device_id text not null,
  label text,
  platform text,
  first_seen timestamptz not null default now(),
  last_seen timestamptz not null default now(),
  primary key (user_id, device_id)
);

-- Pulls read one user's rows after a time, in time order.
create index if not exists sync_projects_user_updated on public.sync_projects (user_id, updated_at);
create index if not exists sync_tags_user_updated on public.sync_tags (user_id, updated_at);
create index if not exists sync_notes_user_updated on public.sync_notes (user_id, updated_at);
create index if not exists sync_tasks_user_updated on public.sync_tasks (user_id, updated_at);
create index if not exists sync_note_tags_user_created on public.sync_note_tags (user_id, created_at);
create index if not exists sync_projects_user_stamp on public.sync_projects (user_id, server_updated_at);
create index if not exists sync_tags_user_stamp on public.sync_tags (user_id, server_updated_at);
create index if not exists sync_notes_user_stamp on public.sync_notes (user_id, server_updated_at);
create index if not exists sync_tasks_user_stamp on public.sync_tasks (user_id, server_updated_at);
create index if not exists sync_note_tags_user_stamp on public.sync_note_tags (user_id, server_updated_at);

-- ---------------------------------------------------------------------------------
-- Row-level security: a signed-in user reads, writes, changes and removes only rows
-- whose user_id is theirs. Nobody else (the anonymous role included) gets any row.
do $$
declare
  t text;
begin
  foreach t in array array['sync_projects', 'sync_tags', 'sync_notes', 'sync_tasks', 'sync_note_tags'] loop
    -- Row triggers of one kind fire in the order of their names: the older-state check
    -- ("keep_newer") runs before the change stamp is set ("server_stamp").
    execute format('create or replace trigger %I before update on public.%I
                      for each row execute function public.%I()',
                   t || '_keep_newer', t,
                   case when t = 'sync_note_tags' then 'quillora_keep_newer_link' else 'quillora_keep_newer_record' end);
    execute format('create or replace trigger %I before insert or update on public.%I
                      for each row execute function public.quillora_stamp_server_update()',
                   t || '_server_stamp', t);
    execute format('alter table public.%I enable row level security', t);
    execute format('drop policy if exists own_rows_select on public.%I', t);
    execute format('drop policy if exists own_rows_insert on public.%I', t);
    execute format('drop policy if exists own_rows_update on public.%I', t);
    execute format('drop policy if exists own_rows_delete on public.%I', t);
    execute format('create policy own_rows_select on public.%I for select to authenticated
                      using ((select auth.uid()) = user_id)', t);
    execute format('create policy own_rows_insert on public.%I for insert to authenticated
                      with check ((select auth.uid()) = user_id)', t);
    execute format('create policy own_rows_update on public.%I for update to authenticated
                      using ((select auth.uid()) = user_id) with check ((select auth.uid()) = user_id)', t);
    execute format('create policy own_rows_delete on public.%I for delete to authenticated
                      using ((select auth.uid()) = user_id)', t);
    execute format('revoke all on public.%I from anon', t);
    execute format('grant select, insert, update, delete on public.%I to authenticated', t);
  end loop;
end;
$$;

alter table public.encrypted_master_keys enable row level security;
drop policy if exists own_key_select on public.encrypted_master_keys;
drop policy if exists own_key_insert on public.encrypted_master_keys;
create policy own_key_select on public.encrypted_master_keys for select to authenticated
  using ((select auth.uid()) = user_id);
create policy own_key_insert on public.encrypted_master_keys for insert to authenticated
  with check ((select auth.uid()) = user_id);
revoke all on public.encrypted_master_keys from anon, authenticated;
grant select, insert on public.encrypted_master_keys to authenticated;

alter table public.sync_devices enable row level security;
drop policy if exists own_devices_select on public.sync_devices;
create policy own_devices_select on public.sync_devices for select to authenticated
  using ((select auth.uid()) = user_id);
revoke all on public.sync_devices from anon, authenticated;
grant select on public.sync_devices to authenticated;

-- ---------------------------------------------------------------------------------
-- The device registry's procedures. They run with the owner's rights (the table takes
-- no writes from clients) and act only on the caller's own entries.
create or replace function public.claim_sync_device(p_device_id text, p_label text, p_platform text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
  caller uuid := auth.uid();
begin
  if caller is null then
    raise exception 'not signed in' using errcode = '42501';
  end if;
  if coalesce(p_device_id, '') = '' then
    raise exception 'p_device_id is required' using errcode = '22023';
  end if;
  insert into public.sync_devices as d (user_id, device_id, label, platform, first_seen, last_seen)
  values (caller, p_device_id, p_label, p_platform, now(), now())
  on conflict (user_id, device_id)
  do update set label = excluded.label, platform = excluded.platform, last_seen = now();
end;
$$;

create or replace function public.release_sync_device(p_device_id text)
returns boolean
language plpgsql
security definer
set search_path = ''
as $$
declare
  caller uuid := auth.uid();
begin
  if caller is null then
    raise exception 'not signed in' using errcode = '42501';
  end if;
  delete from public.sync_devices where user_id = caller and device_id = p_device_id;
  return found;
end;
$$;

revoke all on function public.claim_sync_device(text, text, text) from public, anon;
revoke all on function public.release_sync_device(text) from public, anon;
grant execute on function public.claim_sync_device(text, text, text) to authenticated;
grant execute on function public.release_sync_device(text) to authenticated;
revoke all on function public.quillora_stamp_server_update() from public, anon, authenticated;
revoke all on function public.quillora_keep_newer_record() from public, anon, authenticated;
revoke all on function public.quillora_keep_newer_link() from public, anon, authenticated;
